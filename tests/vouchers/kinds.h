// What the voucher line form's tests compare against: the kinds as the lines store them, the
// grid's row colours and the keys of the form's texts.
#pragma once

#include <string>

namespace vouchers_test {

constexpr const char* kReceipt = "结转产品入库差异";
constexpr const char* kIssue = "结转产品出库差异";
constexpr const char* kSales = "结转销售成本差异";
constexpr const char* kLabour = "结转本期发生人工费用";
constexpr const char* kOverhead = "结转本期发生制造费用";
constexpr const char* kOmCost = "结转本期发生加工费";
constexpr const char* kWip = "结转在产更新差异";
constexpr const char* kInventory = "结转存货更新差异";

constexpr long kGrey = 0xE8E8E8, kTotal = 0xC7F3F7, kBandA = 0xEDFFFD, kBandB = 0xCEFFFA, kIncomplete = 0xC0E0FF;

// A cell's back colour as one letter: g grey, t total, a / b the bands, m a part a voucher still
// needs, . none.
inline char ColourLetter(long v) {
  return v == kGrey ? 'g' : v == kTotal ? 't' : v == kBandA ? 'a' : v == kBandB ? 'b' : v == kIncomplete ? 'm' : '.';
}

// The key of one of the line form's texts.
inline std::string Key(const std::string& number) { return "Norv.ca.tekvar.frmvofin." + number; }

}  // namespace vouchers_test
