#include "platform/db/typednumber.h"

#include <gtest/gtest.h>

#include "db_fixture.h"

namespace db::testing {

namespace {

const char* FaultName(NumberFault f) {
  switch (f) {
    case NumberFault::kNone: return "none";
    case NumberFault::kNotNumber: return "not a number";
    case NumberFault::kNegative: return "negative";
    case NumberFault::kTooLarge: return "too many digits";
    case NumberFault::kOutOfRange: return "out of range";
    case NumberFault::kDecimals: return "too many decimals";
    case NumberFault::kNotWhole: return "not whole";
  }
  return "?";
}

}  // namespace

// What a user types, read against the column it goes into: the number as its exact literal, or
// what is wrong with it. The cases a user met: letters, a negative quantity, 1E+20, 1e308, a
// 20-digit number that a double would cut to 15 digits, 1e15 hours; and the bound of a number
// stored as a double, 11 digits before the point (moneyrange.h), four after for an amount.
TEST(TypedNumber, ReadAgainstTheColumnsTypeAndSign) {
  struct Case {
    const char* type;
    bool negative;  // the field takes a value below 0
    const char* typed;
    NumberFault fault;
    const char* literal;
  } cases[] = {
      {"float", false, "12.50", NumberFault::kNone, "12.5"},
      {"float", false, " 1,234.5 ", NumberFault::kNone, "1234.5"},
      {"float", false, "+3", NumberFault::kNone, "3"},
      {"float", false, ".5", NumberFault::kNone, "0.5"},
      {"float", false, "5.", NumberFault::kNone, "5"},
      {"float", false, "-0", NumberFault::kNone, "0"},
      {"float", false, "0012.0300", NumberFault::kNone, "12.03"},
      {"float", false, "1.5E+3", NumberFault::kNone, "1500"},
      {"float", false, "25e-3", NumberFault::kNone, "0.025"},
      {"float", false, "12345678901", NumberFault::kNone, "12345678901"},
      // A float keeps four places, as an amount does: a fifth is refused, never rounded out of sight
      // (the import's 99999999999.99995 would become 100000000000, beyond every amount).
      {"float", false, "12345678901.1234", NumberFault::kNone, "12345678901.1234"},
      {"float", false, "12345678901.123456", NumberFault::kDecimals, "12345678901.123456"},
      {"float", true, "99999999999.99995", NumberFault::kDecimals, "99999999999.99995"},
      {"float", false, "0.00005", NumberFault::kDecimals, "0.00005"},
      {"float", false, "123456789012", NumberFault::kTooLarge, "123456789012"},
      {"float", false, "1e15", NumberFault::kTooLarge, "1000000000000000"},
      {"float", false, "abc", NumberFault::kNotNumber, ""},
      {"float", false, "12x", NumberFault::kNotNumber, ""},
      {"float", false, "1.2.3", NumberFault::kNotNumber, ""},
      {"float", false, "", NumberFault::kNotNumber, ""},
      {"float", false, "1e", NumberFault::kNotNumber, ""},
      {"float", false, ",5", NumberFault::kNotNumber, ""},
      {"float", false, "-5", NumberFault::kNegative, "-5"},
      {"float", true, "-5", NumberFault::kNone, "-5"},
      {"float", false, "1E+20", NumberFault::kTooLarge, "100000000000000000000"},
      {"float", true, "1e308", NumberFault::kTooLarge, nullptr},
      {"float", true, "1e99999", NumberFault::kTooLarge, nullptr},
      {"float", false, "-1e308", NumberFault::kNegative, nullptr},
      {"float", true, "12345678901234567890", NumberFault::kTooLarge, "12345678901234567890"},
      {"float", true, "1234567890123456", NumberFault::kTooLarge, "1234567890123456"},
      {"money", true, "99999999999", NumberFault::kNone, "99999999999"},
      // An amount's end compared digit by digit: 99999999999.99991 is no double of its own.
      {"money", true, "99999999999.9999", NumberFault::kNone, "99999999999.9999"},
      {"money", true, "-99999999999.99990", NumberFault::kNone, "-99999999999.9999"},
      {"money", true, "9.99999999999999E10", NumberFault::kNone, "99999999999.9999"},
      {"money", true, "99999999999.99991", NumberFault::kOutOfRange, "99999999999.99991"},
      {"money", true, "-99999999999.99999", NumberFault::kOutOfRange, "-99999999999.99999"},
      {"money", true, "100000000000", NumberFault::kTooLarge, "100000000000"},
      {"money", true, "922337203685477.5", NumberFault::kTooLarge, "922337203685477.5"},
      {"money", true, "12345678901234.56", NumberFault::kTooLarge, "12345678901234.56"},
      {"smallmoney", true, "214748.3647", NumberFault::kNone, "214748.3647"},
      {"smallmoney", true, "214748.36471", NumberFault::kOutOfRange, "214748.36471"},
      {"int", true, "2147483647", NumberFault::kNone, "2147483647"},
      {"money", true, "-999999999999999", NumberFault::kTooLarge, "-999999999999999"},
      // An amount keeps four places: a fifth is refused, not rounded by the column.
      {"money", true, "12.345678", NumberFault::kDecimals, "12.345678"},
      {"money", true, "12.34560000", NumberFault::kNone, "12.3456"},
      {"decimal(18,4)", false, "12345678901.5", NumberFault::kNone, "12345678901.5"},
      {"decimal(18,4)", false, "123456789012", NumberFault::kTooLarge, "123456789012"},
      {"decimal(5,2)", false, "999.5", NumberFault::kNone, "999.5"},
      {"decimal(5,2)", false, "1000", NumberFault::kTooLarge, "1000"},
      {"decimal(18,6)", false, "1.234567", NumberFault::kNone, "1.234567"},
      {"decimal(18,6)", false, "1.23456789", NumberFault::kDecimals, "1.23456789"},
      {"decimal(18,4)", false, "2.50000", NumberFault::kNone, "2.5"},
      {"int", true, "42", NumberFault::kNone, "42"},
      {"int", true, "1.5", NumberFault::kNotWhole, "1.5"},
      {"int", true, "1.50e1", NumberFault::kNone, "15"},
      {"int", true, "3000000000", NumberFault::kOutOfRange, "3000000000"},
      {"smallint", true, "-32769", NumberFault::kOutOfRange, "-32769"},
      {"tinyint", true, "-1", NumberFault::kNegative, "-1"},
      {"nvarchar(20)", true, "7", NumberFault::kNone, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " \"" + c.typed + "\"");
    NumberRule rule = NumberRuleOf(c.type);
    rule.negative = rule.negative && c.negative;
    const TypedNumber n = ReadTypedNumber(c.typed, rule);
    EXPECT_STREQ(FaultName(n.fault), FaultName(c.fault));
    if (c.literal) {
      EXPECT_EQ(n.literal, c.literal);
    }
    if (n.ok()) {
      EXPECT_EQ(n.value, std::stod(n.literal));
    }
  }
}

// A limit of the caller's own: decimals.
TEST(TypedNumber, ACallerMayLimitTheDecimals) {
  NumberRule amount;
  amount.decimals = 8;
  EXPECT_TRUE(ReadTypedNumber("0.12345678", amount).ok());
  EXPECT_TRUE(ReadTypedNumber("0.123456780000", amount).ok());  // trailing zeros are no digits
  EXPECT_EQ(ReadTypedNumber("0.123456789", amount).fault, NumberFault::kDecimals);
  EXPECT_EQ(ReadTypedNumber("1e-9", amount).fault, NumberFault::kDecimals);
}

// A field keeping fewer places than its column (a form's option, a grid column's places) narrows
// the rule; a float gives digits before the point for places after it beyond four, so that fifteen
// significant digits are still all kept.
TEST(TypedNumber, AFieldsPlacesNarrowItsColumnsRule) {
  struct Case {
    const char* type;
    int places;
    int decimals, integerDigits;
  } cases[] = {
      {"float", 2, 2, 11}, {"float", 4, 4, 11}, {"float", 6, 6, 9},   {"float", 0, 0, 11},
      {"money", 2, 2, 11}, {"money", 6, 4, 11}, {"decimal(18,6)", 3, 3, 11}, {"decimal(18,4)", 6, 4, 11},
      {"float", -1, 4, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " to " + std::to_string(c.places));
    const NumberRule rule = NumberRuleOf(c.type).WithPlaces(c.places);
    EXPECT_EQ(rule.decimals, c.decimals);
    EXPECT_EQ(rule.integerDigits, c.integerDigits);
  }
  const NumberRule rate = NumberRuleOf("float").WithPlaces(6);
  EXPECT_TRUE(ReadTypedNumber("999999999.123456", rate).ok());
  EXPECT_EQ(ReadTypedNumber("1234567890.5", rate).fault, NumberFault::kTooLarge);
  EXPECT_EQ(ReadTypedNumber("1.1234567", rate).fault, NumberFault::kDecimals);
}

// Each refusal says what is wrong with the limit the column sets (English without a login).
TEST(TypedNumber, TheRefusalNamesTheLimit) {
  NumberRule quantity = NumberRuleOf("decimal(18,4)");
  quantity.decimals = 2;
  const NumberRule money = NumberRuleOf("money"), whole = NumberRuleOf("int");
  EXPECT_EQ(NumberFaultText(NumberFault::kNone, quantity), "");
  EXPECT_EQ(NumberFaultText(NumberFault::kNotNumber, quantity), "not a number");
  EXPECT_EQ(NumberFaultText(NumberFault::kNegative, quantity), "cannot be less than zero");
  EXPECT_EQ(NumberFaultText(NumberFault::kTooLarge, quantity), "at most 11 digits before the point");
  EXPECT_EQ(NumberFaultText(NumberFault::kDecimals, quantity), "at most 2 digits after the point");
  EXPECT_EQ(NumberFaultText(NumberFault::kDecimals, money),
            "at most 4 digits after the point (amounts keep 4 decimal places)");
  EXPECT_EQ(NumberFaultText(NumberFault::kTooLarge, money), "at most 11 digits before the point");
  EXPECT_EQ(NumberFaultText(NumberFault::kOutOfRange, money), "at most 99999999999.9999 either side of zero");
  EXPECT_EQ(NumberFaultText(NumberFault::kOutOfRange, whole), "at most 2147483647 either side of zero");
  EXPECT_EQ(NumberFaultText(NumberFault::kNotWhole, whole), "a whole number only");
  EXPECT_EQ(NumberFaultText(NumberFault::kDecimals, NumberRuleOf("float").WithPlaces(0)), "a whole number only");
}

// The rule of a column comes from the database's declaration of it; the sign from the caller.
TEST_F(DbFolder, ATypedNumbersRuleIsItsColumnsDeclaredType) {
  auto c = Open();
  Ddl(*c, "CREATE TABLE costs (q decimal(18,4), m money, f float, n int, t nvarchar(10) COLLATE SQLSRV)");
  struct Case {
    const char* column;
    bool negative;
    int integerDigits;
    bool whole, takesNegative;
  } cases[] = {
      {"q", false, 11, false, false}, {"m", true, 11, false, true}, {"f", true, 11, false, true},
      {"n", true, 10, true, true},    {"t", false, 11, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.column);
    const NumberRule rule = ColumnNumberRule(*c, "costs", k.column, k.negative);
    EXPECT_EQ(rule.integerDigits, k.integerDigits);
    EXPECT_EQ(rule.whole, k.whole);
    EXPECT_EQ(rule.negative, k.takesNegative);
  }
  EXPECT_EQ(ErrorOf([&] { ColumnNumberRule(*c, "costs; drop table costs", "q", true); }), 5);
}

}  // namespace db::testing
