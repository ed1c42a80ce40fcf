// A decimal raised to a whole power on its digits, as SQL Server's power keeps a decimal argument's
// type (38 digits, the argument's scale): every place of the scale exact, where a double keeps 17
// significant digits.
#pragma once

#include <string>
#include <string_view>

namespace db::tsql {

enum class PowerFault {
  kNone,
  kNoDigits,  // `digits` is no plain decimal number (an exponent, a letter): the caller's double way
  kOverflow,  // the result needs more than `precision` digits
  kInvalid,   // 0 to a negative power
};

// `digits` ("-1.5", "0.33333333333333333333", "12") to the power `n`, rounded half away from zero to
// `scale` places: `out` is the result's digits with `scale` places ("0.03703703703703703704"), a
// sign before a result other than 0.
PowerFault DecimalPower(std::string_view digits, long long n, int scale, int precision, std::string& out);

}  // namespace db::tsql
