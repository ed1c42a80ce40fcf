// The tables and columns the account database gained after companies were first made.
#pragma once

namespace db {
class Connection;
}

namespace ca {

// A table as the schema declares it (its comments left out).
struct LaterTable {
  const char* name;
  const char* definition;
};
// A column as the schema declares it in its table.
struct LaterColumn {
  const char* table;
  const char* name;
  const char* type;
};

inline constexpr LaterTable kLaterTables[] = {
    {"CA_LineChange",
     "CREATE TABLE CA_LineChange (\n"
     "  iPeriod   int NOT NULL PRIMARY KEY,\n"
     "  iStamp    int NOT NULL DEFAULT 0,\n"
     "  cFunction nvarchar(20) COLLATE SQLSRV,\n"
     "  cuser     nvarchar(20) COLLATE SQLSRV,\n"
     "  dChanged  datetime,\n"
     "  cWriter         nvarchar(20) COLLATE SQLSRV,\n"
     "  cWriterComputer nvarchar(100) COLLATE SQLSRV\n"
     ")"},
};

inline constexpr LaterColumn kLaterColumns[] = {
    {"pl_CO_CA_SPDf", "iCalAmo", "money"},
};

// Gives an account database made before them the tables and columns above, checked once per
// database file and process. A database that has them all is only read.
void AddLaterAccountSchema(db::Connection& conn);

}  // namespace ca
