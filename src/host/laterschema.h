// The tables and columns the account database gained after companies were first made.
#pragma once

#include <string>
#include <vector>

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
    {"CA_InputWrites",
     "CREATE TABLE CA_InputWrites (\n"
     "  cTable  nvarchar(40) COLLATE SQLSRV NOT NULL PRIMARY KEY,\n"
     "  iWrites int NOT NULL\n"
     ")"},
};

inline constexpr LaterColumn kLaterColumns[] = {
    {"pl_CO_CA_SPDf", "iCalAmo", "money"},
    {"pl_CO_CalInputs", "cStamp", "nvarchar(200) COLLATE SQLSRV"},
};

// A table whose writes CA_InputWrites counts: its three triggers (a row added, deleted, or changed
// in one of `columns`, the columns the calculation's digests read of it) raise its count.
struct CountedTable {
  const char* name;
  const char* columns;
};

inline constexpr CountedTable kCountedTables[] = {
    {"ca_mabsw", "iPeriod, iRealCOID, cInvCode, iQua, iMoney"},
    {"inventory", "cInvCode, cInvCCode, cComUnitCode"},
    {"IA_Subsidiary",
     "iMonth, dVouDate, bRdFlag, bSale, cVouType, cRdCode, cInvCode, cWhCode, cDepCode, iInQuantity, iOutQuantity, "
     "iInCost, iOutCost, iAInPrice, iAOutPrice, iDebitDifCost"},
    {"pl_CO_InvStdPrice", "COVersion, cInvCode, fInvStdCost, fOmCostB"},
    {"pl_CO_bom_opcomponent", "COVersion, bomid, ComponentId, ByproductFlag, BaseQty"},
    {"pl_CO_bom_AmoCosts", "COVersion, bomid, cAmoID, fStdCostB"},
};

// A counted table's trigger: its name and its statement as the schema declares it.
struct CountTrigger {
  std::string name, definition;
};
std::vector<CountTrigger> CountTriggers(const CountedTable& table);

// Gives an account database made before them the tables, columns and triggers above (a table's
// count started afresh with its triggers), checked once per
// database file and process. A database that has them all is only read.
void AddLaterAccountSchema(db::Connection& conn);

}  // namespace ca
