/*
 * Tests text and number conversion that must not depend on the locale. It covers strict parsing of
 * whole-string floats and integers, fixed-point formatting with exact round-half-to-even, and
 * truncation to long long that saturates instead of overflowing.
 */
#include "common/numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

TEST(NumText, ParseFloatAcceptsOnlyWholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    long double value;
  } cases[] = {
      {"40.5", true, 40.5L}, {"-111.9", true, -111.9L}, {"+5", true, 5},    {".5", true, 0.5L},    {"5.", true, 5},
      {"1e3", true, 1000},   {"1E-2", true, 0.01L},     {"", false, 0},     {"-", false, 0},       {".", false, 0},
      {"1.2.3", false, 0},   {"--5", false, 0},         {"+-5", false, 0},  {" 5", false, 0},      {"5 ", false, 0},
      {"inf", false, 0},     {"nan", false, 0},         {"0x10", false, 0}, {"1e99999", false, 0},
  };
  for (const auto& c : cases) {
    // The -7 sentinel shows that a rejected parse leaves the output untouched.
    long double v = -7;
    EXPECT_EQ(common::ParseFloat(c.text, v), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(v, c.value) << c.text;
    else
      EXPECT_EQ(v, -7) << c.text;
  }
}

TEST(NumText, FixedTextIgnoresTheLocale) {
  // A comma locale must not change file text; try one if the machine has it.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // If this locale is not installed, setlocale fails and the checks run under the current locale.
  // The saved name is restored afterwards.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(common::FixedText(1234.5L, 2), "1234.50");
  // The minus sign is kept even when every printed digit is zero.
  EXPECT_EQ(common::FixedText(-0.0000004L, 6), "-0.000000");
  // 2.5 and 0.125 are exactly representable, so they are true halfway cases and round to the even
  // digit: 2 and 0.12.
  EXPECT_EQ(common::FixedText(2.5L, 0), "2");  // round half to even on the exact value
  EXPECT_EQ(common::FixedText(0.125L, 2), "0.12");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(common::FixedText(std::numeric_limits<long double>::infinity(), 2), "INF");
}

TEST(NumText, TruncSaturates) {
  EXPECT_EQ(common::TruncSaturated(-2.9L), -2);
  EXPECT_EQ(common::TruncSaturated(1e30L), std::numeric_limits<long long>::max());
  EXPECT_EQ(common::TruncSaturated(-1e30L), std::numeric_limits<long long>::min());
  // NaN has no integer value and maps to 0. Values out of range clamp to the long long limits.
  EXPECT_EQ(common::TruncSaturated(std::numeric_limits<long double>::quiet_NaN()), 0);
  int i;
  // Eleven digits exceeds int, so the parse is refused.
  EXPECT_FALSE(common::ParseInt("99999999999", i));
  EXPECT_TRUE(common::ParseInt("+13", i));
  EXPECT_EQ(i, 13);
}

}  // namespace
