// What the voucher query form's command files share.
#pragma once

#include <string>

namespace db {
class Connection;
class Recordset;
}  // namespace db
namespace iface {
class GlService;
}

namespace ca::vodel {

constexpr const char* kTitleKey = "Norv.ca.tekvar.frmvofin.01914";
constexpr const char* kPostedKey = "Norv.ca.tekvar.frminitleft.01385";

std::string Title();
// The module connection's second reference (error 91 without a connection), and the ledger.
db::Connection& HoldConn();
bool HasRow(const std::string& sql);
std::string FieldText(db::Recordset& rs, const char* name);
// The ledger rows of a voucher of the module; `listedOnly`: those the list shows (iflag Null or 2).
std::string VoucherQuery(const std::string& number, const std::string& kind, bool listedOnly);
// A stored kind as the list shows it, and back.
std::string KindText(const std::string& stored);
std::string StoredKind(const std::string& shown);

}  // namespace ca::vodel
