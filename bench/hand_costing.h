// The roll-up and the monthly calculation written by hand as set-based SQL on the SQLite C API: the
// yardstick of the module's time and, on the same generated month, of its figures. Each works in
// one transaction on a connection opened as the data layer opens it (OpenLikeTheLayer), and rounds
// as the dialect rounds (tsql_round).
#pragma once

#include <string>

struct sqlite3;

namespace bench {

// The full unit standard cost roll-up into `version` (not yet recorded) on the bills and routings
// in force on `date`, with the scrap rates, amounts to `priceDec` places: the purchased items'
// "BAS" prices, then the made parts level by level from the deepest up (components x quantity plus
// the own level's labour, overheads and processing fee), written into the version's price, bill,
// component, cost item and version rows. "" or the first failure.
std::string HandRollUp(sqlite3* db, const std::string& version, const std::string& description,
                       const std::string& date, int priceDec);

// The first difference between the unit costs (every cost column of pl_CO_InvStdPrice) of
// `version` in two databases, or between their component and cost item rows; "" when none.
std::string SameVersion(sqlite3* a, sqlite3* b, const std::string& version);

// The calculation of January 2026 (period 1, the month's first calculation) in `version`: the cost
// objects' output, their material lines with standard use and variances, the cost centres' rates
// and each object's share with the rounding rests, the outsourcing fees, the findings over standard
// and on fees, the finished quantities, and the result heads with their lines; the period's
// quantities per item, the documents checked against inventory accounting, the cost of sales at
// standard and the pending voucher lines of the receipt variances, labour, overheads and processing
// fees, each side of a line on an account kept by department with its cost centre's department. `byLevel` (option ICYFTMethod 1) also carries the inventory variances: opening, purchases,
// the levels of the bill from the lowest up (each level's material price variances take their
// components' rates, its made items receive their objects' variances), the shares of production,
// other issues and sales, the closing per item and warehouse, and their voucher lines. "" or the
// first failure.
std::string HandCalculation(sqlite3* db, const std::string& version, bool byLevel = false);

// The first difference between the results of period 1 in two databases (every figure of each
// object's head, the count and sums of its lines, the rates, findings, finished quantities, voucher
// lines with their departments, cost of sales, quantities and the inventory variances per item and warehouse); "" when
// none.
std::string SameResults(sqlite3* a, sqlite3* b);

}  // namespace bench
