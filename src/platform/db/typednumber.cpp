/*
 * Checks a number typed as text against what a column can hold, working on its decimal digits
 * instead of on a double. The rule comes from a declared type, given directly or learned by
 * describing the column through a query without rows, and can then be narrowed to fewer places.
 * Reading splits the text into sign, whole digits, fraction and exponent, moves the point, drops
 * idle zeros and keeps the first fault found. The fault is turned into a message with the rule's
 * limits, so it must be given the rule the number was read with.
 */
#include "platform/db/typednumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/moneyrange.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/tsql/storage.h"

namespace db {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The names are pasted into the text of a statement, so only letters, digits and underscores pass,
// and an empty name is refused. The cast keeps isalnum defined for bytes above 127.
bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// A limit written out, as the message shows it and as typed digits are compared with: every limit
// has at most four decimals.
std::string LimitText(double limit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", limit);
  std::string t = buf;
  while (!t.empty() && t.back() == '0') t.pop_back();
  // The four printed decimals leave a point for the zero loop to stop at, so zeros of the whole
  // part survive: 100.0000 becomes "100." and then "100".
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// Whether the digits typed (no sign, no leading zeros before the point, none trailing after it) are
// beyond the limit. Compared digit by digit: as a double, 99999999999.99991 is an amount's very end.
bool Beyond(const std::string& whole, const std::string& fraction, double limit) {
  const std::string text = LimitText(limit);
  const size_t point = text.find('.');
  const std::string limitWhole = text.substr(0, point);
  std::string limitFraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Without leading zeros the longer number is the larger one, and two of equal length compare as
  // texts just as they do as numbers.
  if (whole.size() != limitWhole.size()) return whole.size() > limitWhole.size();
  if (whole != limitWhole) return whole > limitWhole;
  std::string typed = fraction;
  const size_t places = std::max(typed.size(), limitFraction.size());
  // Both fractions are padded to one length before the text comparison: 5 against 25 becomes 50
  // against 25, which is beyond. Equal digits are still within the limit.
  typed.resize(places, '0');
  limitFraction.resize(places, '0');
  return typed > limitFraction;
}

}  // namespace

NumberRule NumberRuleOf(std::string_view declaredType) {
  NumberRule rule;
  const tsql::StoreType t = tsql::StoreTypeOf(declaredType);
  switch (t.kind) {
    case tsql::StoreType::Decimal:
      // decimal(10,2) gives 8 digits before the point; decimal(18,4) would give 14 and is held to
      // the 11 of an amount.
      rule.integerDigits = std::min(com::kAmountIntegerDigits, t.precision - t.scale), rule.decimals = t.scale;
      break;
    case tsql::StoreType::Float: rule.floating = true, rule.decimals = com::kAmountDecimals; break;
    case tsql::StoreType::Money: rule.money = true, rule.decimals = com::kAmountDecimals; break;
    case tsql::StoreType::SmallMoney: rule.integerDigits = 6, rule.money = true, rule.decimals = com::kAmountDecimals; break;
    case tsql::StoreType::Int: rule.integerDigits = 10, rule.whole = true; break;
    case tsql::StoreType::SmallInt: rule.integerDigits = 5, rule.whole = true; break;
    case tsql::StoreType::TinyInt: rule.integerDigits = 3, rule.whole = true, rule.negative = false; break;
    case tsql::StoreType::BigInt: rule.integerDigits = 15, rule.whole = true; break;
    default: break;
  }
  // The digit count alone would let 9999999999 into an int; this bound catches what has few enough
  // digits but is still too large.
  rule.maxMagnitude = tsql::LargestMagnitude(t.kind);
  return rule;
}

NumberRule ColumnNumberRule(Connection& conn, const std::string& table, const std::string& column, bool negative) {
  if (!PlainName(table) || !PlainName(column))
    com::Raise(5, "Invalid procedure call or argument: column " + table + "." + column, "morvane.db");
  // The condition matches no row, so the query only yields the column's description. Without a
  // recordset the declared type is empty and the default rule results.
  RecordsetPtr rs = conn.Execute("select " + column + " from " + table + " where 1 = 0");
  NumberRule rule = NumberRuleOf(rs ? rs->GetField(0L).Info().declType : std::string());
  // The caller can only tighten the sign: a tinyint column refuses negatives even when `negative`
  // is true.
  rule.negative = rule.negative && negative;
  return rule;
}

NumberRule NumberRule::WithPlaces(int places) const {
  NumberRule rule = *this;
  if (places < 0) return rule;
  if (floating && places > com::kAmountDecimals) {
    rule.decimals = places;
    // A float field of 6 places keeps 11 + 4 - 6 = 9 digits before the point, so the total stays
    // at fifteen.
    rule.integerDigits = std::min(integerDigits, com::kAmountIntegerDigits + com::kAmountDecimals - places);
  } else {
    rule.decimals = decimals < 0 ? places : std::min(decimals, places);
  }
  return rule;
}

TypedNumber ReadTypedNumber(std::string_view text, const NumberRule& rule) {
  TypedNumber out;
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  bool minus = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  // A comma is skipped only with a digit on both sides, so ",5" and "5," are refused. The size of
  // the groups is not checked: 1,23 reads as 123.
  std::string whole, fraction;
  // Thousands separators between the digits before the point.
  for (; i < n && (Digit(text[i]) || (text[i] == ',' && !whole.empty() && i + 1 < n && Digit(text[i + 1]))); ++i)
    if (text[i] != ',') whole += text[i];
  if (i < n && text[i] == '.')
    for (++i; i < n && Digit(text[i]); ++i) fraction += text[i];
  long exponent = 0;
  bool ok = !(whole.empty() && fraction.empty());
  if (ok && i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    ok = i < n && Digit(text[i]);
    // The cap keeps a long run of exponent digits from overflowing, and bounds the zeros inserted
    // below for a negative exponent.
    for (; i < n && Digit(text[i]); ++i) exponent = std::min(100000L, exponent * 10 + (text[i] - '0'));
    if (negativeExponent) exponent = -exponent;
  }
  if (!ok || i != n) {
    out.fault = NumberFault::kNotNumber;
    return out;
  }
  // The point moved by the exponent, digit by digit: no binary rounding on the way.
  std::string digits = whole + fraction;
  // For 1.5E+3 the digits are 15 and the point is 1 + 3 = 4, so two zeros are appended: 1500. For
  // 15e-3 the point is -1, so one zero goes in front: 0.015.
  long point = static_cast<long>(whole.size()) + exponent;
  const size_t first = digits.find_first_not_of('0');
  // Zero stays zero under whatever exponent, so 0e500 is accepted and not called too large.
  if (first == std::string::npos) {
    whole.clear(), fraction.clear();
  } else if (point > static_cast<long>(digits.size()) + 400) {
    // Decided before the zeros are written out, so no huge string is built. The sign is tested
    // first, as in the chain below.
    out.fault = minus && !rule.negative ? NumberFault::kNegative : NumberFault::kTooLarge;
    return out;
  } else {
    if (point < 0) digits.insert(0, static_cast<size_t>(-point), '0'), point = 0;
    if (point > static_cast<long>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
    whole = digits.substr(0, static_cast<size_t>(point));
    fraction = digits.substr(static_cast<size_t>(point));
    // When only zeros are left the search gives npos; the min turns that into erasing the whole
    // part. Below, npos + 1 wraps to 0 with the same effect.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.erase(fraction.find_last_not_of('0') + 1);
  }
  const bool zero = whole.empty() && fraction.empty();
  // A zero loses its minus, so "-0.00" becomes "0" and passes a rule that takes no negatives.
  out.literal = std::string(minus && !zero ? "-" : "") + (whole.empty() ? "0" : whole) +
                (fraction.empty() ? "" : "." + fraction);
  out.value = std::strtod(out.literal.c_str(), nullptr);
  // The order decides which fault is told when several apply: 99999999999.5 typed for an int is
  // reported as too large, not as a fraction.
  if (minus && !zero && !rule.negative) {
    out.fault = NumberFault::kNegative;
  } else if (static_cast<int>(whole.size()) > rule.integerDigits) {
    out.fault = NumberFault::kTooLarge;
  } else if (rule.maxMagnitude > 0 && Beyond(whole, fraction, rule.maxMagnitude)) {
    out.fault = NumberFault::kOutOfRange;
  } else if (rule.whole && !fraction.empty()) {
    out.fault = NumberFault::kNotWhole;
  } else if (rule.decimals >= 0 && static_cast<int>(fraction.size()) > rule.decimals) {
    out.fault = NumberFault::kDecimals;
  }
  return out;
}

std::string NumberFaultText(NumberFault fault, const NumberRule& rule) {
  switch (fault) {
    case NumberFault::kNone: return "";
    case NumberFault::kNotNumber: return com::Message("Norv.db.number.notnumber", "not a number");
    case NumberFault::kNegative: return com::Message("Norv.db.number.negative", "cannot be less than zero");
    case NumberFault::kTooLarge:
      return com::Message("Norv.db.number.digits", "at most {0} digits before the point",
                          {std::to_string(rule.integerDigits)});
    case NumberFault::kOutOfRange:
      return com::Message("Norv.db.number.range", "at most {0} either side of zero", {LimitText(rule.maxMagnitude)});
    case NumberFault::kDecimals:
      // A field of no places takes whole numbers only.
      if (rule.decimals == 0) return com::Message("Norv.db.number.whole", "a whole number only");
      if (rule.money)
        return com::Message("Norv.db.number.amountdecimals",
                            "at most {0} digits after the point (amounts keep {0} decimal places)",
                            {std::to_string(rule.decimals)});
      return com::Message("Norv.db.number.decimals", "at most {0} digits after the point",
                          {std::to_string(rule.decimals)});
    case NumberFault::kNotWhole: return com::Message("Norv.db.number.whole", "a whole number only");
  }
  return "";
}

}  // namespace db
