// The range of an amount: what a money column and a Currency both carry.
//
// Both are 64-bit integers of ten-thousandths, ±922337203685477.5807. A double that near the end
// steps by 1/8: the literal 922337203685477.5807 is the double 922337203685477.625, beyond both.
// The largest double that rounds to four places without passing the end is 922337203685477.5,
// and it is held exactly by both (as 9223372036854775000 ten-thousandths), so it is the limit
// every check uses, on either side of zero.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace com {

inline constexpr double kLargestMoney = 922337203685477.5;
// The same limit as a SQL or message text, digit for digit.
inline constexpr std::string_view kLargestMoneyText = "922337203685477.5";
// The places after the point a money column and a Currency keep.
inline constexpr int kMoneyDecimals = 4;

// A NaN is not in range.
inline bool FitsMoney(double value) { return std::fabs(value) <= kLargestMoney; }

// A number beyond the range as a user is shown it, where no money format takes it: its first 15
// digits, an infinity as "+∞" or "-∞", "NaN".
inline std::string BeyondMoneyText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+∞" : "-∞";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace com
