#include "platform/db/tsql/decimalpower.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db::tsql {

namespace {

// A whole number of any size: base 10^9, lowest limb first, no zero limbs on top (0 is empty).
using Limbs = std::vector<uint32_t>;
constexpr uint32_t kBase = 1000000000;

void Trim(Limbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Limbs FromText(std::string_view digits) {
  Limbs a;
  for (size_t end = digits.size(); end > 0;) {
    const size_t begin = end >= 9 ? end - 9 : 0;
    uint32_t limb = 0;
    for (size_t k = begin; k < end; ++k) limb = limb * 10 + static_cast<uint32_t>(digits[k] - '0');
    a.push_back(limb);
    end = begin;
  }
  Trim(a);
  return a;
}

std::string ToText(const Limbs& a) {
  if (a.empty()) return "0";
  std::string s = std::to_string(a.back());
  for (size_t k = a.size() - 1; k-- > 0;) {
    const std::string limb = std::to_string(a[k]);
    s.append(9 - limb.size(), '0').append(limb);
  }
  return s;
}

int Compare(const Limbs& a, const Limbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

Limbs Multiply(const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<uint64_t> r(a.size() + b.size() + 1, 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      const uint64_t t = r[i + j] + static_cast<uint64_t>(a[i]) * b[j] + carry;
      r[i + j] = t % kBase;
      carry = t / kBase;
    }
    for (size_t k = i + b.size(); carry != 0; ++k) {
      const uint64_t t = r[k] + carry;
      r[k] = t % kBase;
      carry = t / kBase;
    }
  }
  Limbs out(r.begin(), r.end());
  Trim(out);
  return out;
}

Limbs PowerOfTen(int n) {
  Limbs a(static_cast<size_t>(n / 9), 0);
  uint32_t top = 1;
  for (int k = 0; k < n % 9; ++k) top *= 10;
  a.push_back(top);
  return a;
}

Limbs AddOne(Limbs a) {
  for (uint32_t& limb : a) {
    if (++limb < kBase) return a;
    limb = 0;
  }
  a.push_back(1);
  return a;
}

// a - b, where a >= b
Limbs Subtract(Limbs a, const Limbs& b) {
  int64_t borrow = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    int64_t t = static_cast<int64_t>(a[k]) - borrow - (k < b.size() ? static_cast<int64_t>(b[k]) : 0);
    borrow = t < 0 ? 1 : 0;
    if (t < 0) t += kBase;
    a[k] = static_cast<uint32_t>(t);
  }
  Trim(a);
  return a;
}

// a * 10 + digit
Limbs Shifted(const Limbs& a, uint32_t digit) {
  Limbs out;
  uint64_t carry = digit;
  for (uint32_t limb : a) {
    const uint64_t t = static_cast<uint64_t>(limb) * 10 + carry;
    out.push_back(static_cast<uint32_t>(t % kBase));
    carry = t / kBase;
  }
  if (carry != 0) out.push_back(static_cast<uint32_t>(carry));
  Trim(out);
  return out;
}

// floor(a / b) (b not 0); `inexact` says whether something remained
Limbs Divide(const Limbs& a, const Limbs& b, bool& inexact) {
  std::string quotient;
  Limbs rest;
  for (char c : ToText(a)) {
    rest = Shifted(rest, static_cast<uint32_t>(c - '0'));
    char q = '0';
    while (Compare(rest, b) >= 0) {
      rest = Subtract(rest, b);
      ++q;
    }
    quotient += q;
  }
  inexact = !rest.empty();
  return FromText(quotient);
}

// A fixed-point number of `places` places kept to `keep` of them (keep <= places): cut toward zero,
// `inexact` saying whether a digit other than 0 was dropped, and `half` whether the dropped digits
// are at least half of the last kept place.
Limbs Cut(const Limbs& a, int places, int keep, bool& inexact, bool& half) {
  std::string s = ToText(a);
  const size_t drop = static_cast<size_t>(places - keep);
  if (s.size() <= drop) s.insert(0, drop + 1 - s.size(), '0');
  half = drop > 0 && s[s.size() - drop] >= '5';
  inexact = s.find_first_not_of('0', s.size() - drop) != std::string::npos;
  return FromText(std::string_view(s).substr(0, s.size() - drop));
}

// The same rounded half away from zero.
Limbs Rounded(const Limbs& a, int places, int keep) {
  bool inexact = false, half = false;
  Limbs kept = Cut(a, places, keep, inexact, half);
  return half ? AddOne(std::move(kept)) : kept;
}

}  // namespace

PowerFault DecimalPower(std::string_view digits, long long n, int scale, int precision, std::string& out) {
  size_t at = 0;
  while (at < digits.size() && digits[at] == ' ') ++at;
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  bool negative = false;
  if (at < digits.size() && (digits[at] == '-' || digits[at] == '+')) negative = digits[at++] == '-';
  std::string whole;
  int places = 0;
  bool point = false;
  for (; at < digits.size(); ++at) {
    const char c = digits[at];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      whole += c;
      places += point ? 1 : 0;
    } else {
      return PowerFault::kNoDigits;
    }
  }
  if (whole.empty() || scale < 0 || precision < scale) return PowerFault::kNoDigits;
  while (places > 0 && whole.back() == '0') {
    whole.pop_back();
    --places;
  }
  const Limbs m = FromText(whole);
  if (m.empty() && n < 0) return PowerFault::kInvalid;
  const unsigned long long power = n < 0 ? 0 - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const bool sign = negative && power % 2 == 1;

  // Worked out in fixed point of `w` places, each product's bounds kept (cut down and up), so that
  // where both bounds round to the same digits they are the exact value's. A power without a place
  // cut is exact. The magnitudes stay within 10^(precision - scale): beyond, the result overflows.
  Limbs result;
  for (int w = 2 * precision + scale + 24 + places, tries = 0;; w += 2 * precision + 24, ++tries) {
    const Limbs one = PowerOfTen(w), limit = Multiply(PowerOfTen(precision - scale), one);
    auto product = [&](const Limbs& a, const Limbs& b, bool up) {
      bool inexact = false, half = false;
      Limbs r = Cut(Multiply(a, b), 2 * w, w, inexact, half);
      return up && inexact ? AddOne(std::move(r)) : r;
    };
    Limbs low, high;
    if (n >= 0) {
      low = high = Multiply(m, PowerOfTen(w - places));
    } else {
      bool inexact = false;
      low = Divide(PowerOfTen(w + places), m, inexact);
      high = inexact ? AddOne(low) : low;
    }
    Limbs resultLow = one, resultHigh = one;
    bool overflow = false;
    for (unsigned long long bits = power; bits != 0 && !overflow; bits >>= 1) {
      if (bits & 1) {
        resultLow = product(resultLow, low, false);
        resultHigh = product(resultHigh, high, true);
        overflow = Compare(resultLow, limit) >= 0;
      }
      if ((bits >> 1) != 0 && !overflow) {
        // a base past the limit is a factor of the result still to come, and no smaller than 1
        low = product(low, low, false);
        high = product(high, high, true);
        overflow = Compare(low, limit) >= 0;
      }
    }
    if (overflow) return PowerFault::kOverflow;
    result = Rounded(resultLow, w, scale);
    if (Compare(result, Rounded(resultHigh, w, scale)) == 0 || tries == 2) break;
  }
  if (Compare(result, PowerOfTen(precision)) >= 0) return PowerFault::kOverflow;
  std::string text = ToText(result);
  if (text.size() <= static_cast<size_t>(scale)) text.insert(0, static_cast<size_t>(scale) + 1 - text.size(), '0');
  if (scale > 0) text.insert(text.size() - static_cast<size_t>(scale), ".");
  out = (sign && !result.empty() ? "-" : "") + text;
  return PowerFault::kNone;
}

}  // namespace db::tsql
