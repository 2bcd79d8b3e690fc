#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/raised_code.h"

namespace tagmix::test {
namespace {

// The code of the RunError that TextToNumber raised for the text, 0 for none.
Raised CodeOfReading(std::string_view text) {
  return RaisedCode([&] { TextToNumber(text); });
}

struct TextCase {
  const char* name;
  float value;
  const char* want;
};

TEST(NumberToTextTest, WritesSignPositionAndSevenDigits) {
  const TextCase kCases[] = {
      {"zero", 0.0f, " 0"},
      {"one digit", 5.0f, " 5"},
      {"trailing zero kept before point", 40.0f, " 40"},
      {"four digits", 1234.0f, " 1234"},
      {"point among digits", 12.5f, " 12.5"},
      {"negative", -3.0f, "-3"},
      {"no zero before point", 0.5f, " .5"},
      {"negative fraction", -0.5f, "-.5"},
      {"nearest single to a tenth", 0.1f, " .1"},
      {"two thirds", 2.0f / 3.0f, " .6666667"},
      {"largest fixed integer", 9999999.0f, " 9999999"},
      {"smallest exponent integer", 10000000.0f, " 1E+07"},
      {"half rounds up in fixed form", 1234567.5f, " 1234568"},
      {"eight digits round", 12345678.0f, " 1.234568E+07"},
      {"half rounds away, not to even", 12345665.0f, " 1.234567E+07"},
      {"smallest fixed fraction", 0.0000001f, " .0000001"},
      {"too many places for fixed", 0.00000015f, " 1.5E-07"},
      {"below the fixed range", 0.00000001f, " 1E-08"},
      {"exponent form below one", 0.01234567f, " 1.234567E-02"},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, NumberToText(c.value));
  }
}

TEST(NumberToTextTest, HoldsBeyondTheExamples) {
  const TextCase kCases[] = {
      {"negative zero has no sign", -0.0f, " 0"},
      {"largest single", FLT_MAX, " 3.402823E+38"},
      {"smallest subnormal", 0x1p-149f, " 1.401298E-45"},
      {"negative exponent form", -12345678.0f, "-1.234568E+07"},
      // 99999.99609375 exactly: the eighth digit carries through all nine places.
      {"carry in fixed form", 99999.99609375f, " 100000"},
      // 99999997952 exactly: seven nines carry into a new leading digit.
      {"carry in exponent form", 99999997952.0f, " 1E+11"},
      // 0.99999994... exactly: the eighth digit is 4.
      {"largest below one", 0.99999994f, " .9999999"},
      {"zeros after the digits", 1200000.0f, " 1200000"},
      {"point after first digit", 1.5f, " 1.5"},
      {"seven places", 0.1234567f, " .1234567"},
      {"eight places", 0.12345678f, " .1234568"},
      {"integer part and seven digits", 123.4567f, " 123.4567"},
      {"fixed only to seven places", 0.00001234567f, " 1.234567E-05"},
      {"two-digit negative exponent", 1e-30f, " 1E-30"},
      // 9.99999935e-39 exactly: a subnormal keeps fewer bits.
      {"subnormal", 1e-38f, " 9.999999E-39"},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, NumberToText(c.value));
  }
}

TEST(NumberToTextTest, ConsoleFormAddsOneBlank) {
  const TextCase kCases[] = {
      {"positive", 5.0f, " 5 "},
      {"negative", -3.0f, "-3 "},
      {"exponent form", 10000000.0f, " 1E+07 "},
      {"zero", 0.0f, " 0 "},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ConsoleNumberText(c.value));
  }
}

struct ValueCase {
  std::string text;
  double want;
};

void ExpectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    const double got = TextToNumber(c.text);
    EXPECT_EQ(c.want, got);
    EXPECT_FALSE(std::signbit(got) && got == 0) << "negative zero";
  }
}

TEST(TextToNumberTest, ReadsTheNumberATextStandsFor) {
  ExpectValues({
      {"12", 12},     {"0012", 12},  {"12abc", 12},  {"abc", 0},         {"", 0},
      {" 7", 7},      {"1 2", 12},   {"-3", -3},     {"+3", 3},          {".5", 0.5},
      {"5.", 5},      {"1e3", 1000}, {"1D-2", 0.01}, {"12E", 12},        {"12EX", 12},
      {"1.2.3", 1.2}, {"1,000", 1},  {"--5", 0},     {"12%", 12},        {"&H1F", 31},
      {"&o17", 15},   {"&17", 15},   {"&HFFFF", -1}, {"&H10000", 65536}, {"1E-400", 0},
  });
}

TEST(TextToNumberTest, DecimalGrammar) {
  ExpectValues({
      {"\t\n 7", 7},  // tab and line feed skipped in front
      {"- 5", -5},
      {"1\r2\t3\n4", 1234},  // carriage return only ignored inside the number
      {"1 . 5 e 2", 150},
      {"1d2", 100},
      {"1E+", 1},
      {"1E-", 1},
      {"1E.5", 1},
      {"+-5", 0},
      {".", 0},
      {"-", 0},
      {"-0", 0},
      {"-0.000", 0},
      {"-1E-400", 0},
      {"0E999", 0},
      {".E5", 0},
      {"12#", 12},
      {"1.5#", 1.5},
      {"1.5!", 1.5},
      {"12 %", 12},
      {"\r7", 7},
      {"1.2E3.4", 1200},
      {"12E3E4", 12000},
      {".0001234", 0.0001234},
      {"0.000000000000000000001234", 1.234e-21},
  });
}

TEST(TextToNumberTest, KeepsEighteenSignificantDigits) {
  // 2^60 + 128 is the midpoint to the next double, 2^60 + 256. The nineteenth
  // digit would carry the value past it; dropped, it leaves 2^60.
  ExpectValues({
      {"1152921504606847109", 0x1p60},
      {"1152921504606847104.1", 0x1p60},
      {"1152921504606847110", 1152921504606847232.0},
      {"0.00001152921504606847109E23", 0x1p60},
      {"123456789012345678999999", 123456789012345678000000.0},
      {"1.23456789012345678999", 1.23456789012345678},
  });
}

TEST(TextToNumberTest, JudgesRangeOnTheFullValue) {
  const std::string kZeros200(200, '0');
  ExpectValues({
      {"1E308", 1e308},
      {"1.797693134862315E308", 1.797693134862315e308},
      // Below the largest finite double (1.7976931348623157081...E308), though
      // they round to it: the first eighteen digits decide, not the rounding.
      {"1.7976931348623157E308", DBL_MAX},
      {"-1.7976931348623157E308", -DBL_MAX},
      {"1.797693134862315709E308", DBL_MAX},
      {"5E-324", 0x1p-1074},
      {"2.4E-324", 0},
      {"1" + kZeros200 + "E-200", 1},
      {"." + kZeros200 + "1E200", 0.1},
      {"1E" + kZeros200 + "3", 1000},
      {"1E-" + std::string(250, '9'), 0},
      {"." + kZeros200 + "1E-" + std::string(40, '9'), 0},
  });
  const std::string kOverflowing[] = {
      "1E400",
      "-1E400",
      "1.8E308",
      // Above the largest finite double, though they round to it.
      "1.7976931348623158E308",
      "-1.7976931348623158E308",
      "1.79769313486231571E308",
      "1E" + std::string(250, '9'),
      "1" + kZeros200 + "E200",
  };
  for (const std::string& text : kOverflowing) {
    SCOPED_TRACE("text \"" + text + "\"");
    EXPECT_EQ(code::kOverflow, CodeOfReading(text));
  }
}

TEST(TextToNumberTest, LooksAtOnly255Characters) {
  const std::string kBlanks253(253, ' ');
  ExpectValues({
      {"1" + kBlanks253 + "2", 12},
      {"1" + kBlanks253 + " 2", 1},
      {"1" + std::string(300, '0'), 1e254},
      {std::string(300, ' ') + "1" + kBlanks253 + "2", 12},  // the front skip is not counted
      {"&H" + std::string(253, '0') + "1F", 31},             // nor the radix prefix
      {"&H" + std::string(254, '0') + "1F", 1},
      {"&" + std::string(254, '0') + "17", 1},
  });
  // A type mark past the window is not seen.
  EXPECT_EQ(1.5, TextToNumber("1.5" + std::string(252, ' ') + "%"));
  EXPECT_EQ(code::kTypeMismatch, CodeOfReading("1.5" + std::string(251, ' ') + "%"));
}

TEST(TextToNumberTest, RadixIntegers) {
  ExpectValues({
      {"&h1f", 31},           {"&O777", 511},
      {"&777", 511},          {"&18", 1},  // 8 is no octal digit
      {"&HffFF", -1},                      // upper 16 bits clear: read as a 16-bit integer
      {"&H8000", -32768},     {"&H7FFF", 32767},
      {"&HFFFF0000", -65536}, {"&H80000000", -2147483648.0},
      {"&HFFFFFFFF", -1},     {"&H-1", -1},
      {"&H-FFFF", -65535},    {"&H-8000", -32768},
      {"&H+1F", 31},          {"&O-10", -8},
      {"&H1FG", 31},          {"&H1F#", 31},
      {" \t&H1F", 31},        {"&H1E3", 483},  // E is a hexadecimal digit, not an exponent
  });
}

TEST(TextToNumberTest, RadixCasesLeftOpen) {
  // No digit after the prefix gives 0; more than 32 bits of digits keep the low 32.
  ExpectValues({
      {"&", 0},
      {"&H", 0},
      {"&O", 0},
      {"&HG", 0},
      {"&H 1F", 0},  // no blank is ignored after a radix prefix
      {"&H123456789", 0x23456789},
      {"&H100000001", 1},
  });
}

TEST(TextToNumberTest, TypeMarksAcceptOnlyIntegersOfTheirType) {
  ExpectValues({
      {"32767%", 32767},
      {"-32768%", -32768},
      {"0%", 0},
      {"-0%", 0},
      {"007%", 7},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"40000&", 40000},
      {"&HFFFF%", -1},
      {"&HFFFF0000&", -65536},
  });
  const char* kMismatches[] = {
      "1.5%",        "40000%",       "12.5%",       "12.%",
      "1E3%",        "12E%",         "32768%",      "-32769%",
      "%",           "-%",           ".%",          "1.5&",
      "2147483648&", "-2147483649&", "1E2&",        "&H10000%",
      "&H%",         "&H&",          "&HFFFF0000%", "1.7976931348623157E308%",
  };
  for (const char* text : kMismatches) {
    SCOPED_TRACE(std::string("text \"") + text + "\"");
    EXPECT_EQ(code::kTypeMismatch, CodeOfReading(text));
  }
  // Overflow is settled before the type mark is looked at.
  EXPECT_EQ(code::kOverflow, CodeOfReading("1E400%"));
  EXPECT_EQ(code::kOverflow, CodeOfReading("1.7976931348623158E308%"));
}

// ---------------------------------------------------------------------------
// Property tests against computations that share nothing with the code.

// The exact decimal digits of a positive finite single, by integer arithmetic
// on its bits: the value m * 2^k becomes m * 2^k or m * 5^-k / 10^-k.
// Returns digits D and exponent x with value = D * 10^x.
std::pair<std::string, int> ExactDecimal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>(bits >> 23);
  std::uint64_t mantissa = bits & 0x7FFFFFu;
  if (biased != 0) mantissa |= 0x800000u;
  int power = (biased == 0 ? 1 : biased) - 127 - 23;
  constexpr std::uint64_t kLimb = 1000000000;  // nine decimal digits, least significant first
  std::vector<std::uint64_t> limbs = {mantissa % kLimb, mantissa / kLimb};
  auto multiply = [&](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      const std::uint64_t product = limb * factor + carry;
      limb = product % kLimb;
      carry = product / kLimb;
    }
    if (carry != 0) limbs.push_back(carry);
  };
  const int decimalExponent = power < 0 ? power : 0;
  for (int left = power < 0 ? -power : power; left > 0; --left) multiply(power < 0 ? 5 : 2);
  std::string digits;
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    char group[16];
    std::snprintf(group, sizeof group, "%09llu", static_cast<unsigned long long>(*limb));
    digits += group;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  return {digits, decimalExponent};
}

// The expected text: round the exact digits at the eighth, then lay the kept
// digits out on the places 10^6 down to 10^-7 when they fit there.
std::string ExpectedText(float value) {
  if (value == 0) return " 0";
  auto [digits, exponent] = ExactDecimal(std::fabs(value));
  if (digits.size() < 8) {
    exponent -= static_cast<int>(8 - digits.size());
    digits.append(8 - digits.size(), '0');
  }
  long kept = std::stol(digits.substr(0, 7));
  int keptExponent = exponent + static_cast<int>(digits.size()) - 7;
  if (digits[7] >= '5') ++kept;
  for (; kept % 10 == 0; kept /= 10) ++keptExponent;
  const std::string keptDigits = std::to_string(kept);
  const int leading = keptExponent + static_cast<int>(keptDigits.size()) - 1;
  const std::string sign = value < 0 ? "-" : " ";
  if (keptExponent >= -7 && leading <= 6) {
    std::string places(14, '0');  // places[i] is the digit of 10^(6 - i)
    for (std::size_t i = 0; i < keptDigits.size(); ++i) {
      places[static_cast<std::size_t>(6 - leading) + i] = keptDigits[i];
    }
    std::string whole = places.substr(0, 7);
    whole.erase(0, whole.find_first_not_of('0'));
    std::string fraction = places.substr(7);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
  }
  const std::string rest = keptDigits.size() > 1 ? "." + keptDigits.substr(1) : "";
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "E%+03d", leading);
  return sign + keptDigits.substr(0, 1) + rest + exponentText;
}

// mt19937 hands out 32 random bits in a wider type.
std::uint32_t Draw(std::mt19937& random) { return static_cast<std::uint32_t>(random()); }

std::vector<float> SampleSingles() {
  std::vector<float> sample;
  std::mt19937 random(20240601);
  for (std::uint32_t biased = 0; biased <= 254; ++biased) {
    sample.push_back(std::bit_cast<float>(biased << 23));
    sample.push_back(std::bit_cast<float>(biased << 23 | 0x7FFFFFu));
    for (int i = 0; i < 60; ++i) {
      const std::uint32_t sign = (Draw(random) & 1u) << 31;
      sample.push_back(std::bit_cast<float>(sign | biased << 23 | (Draw(random) & 0x7FFFFFu)));
    }
  }
  // The bounds of the fixed form, the examples, and their neighbours.
  const float kCentres[] = {9999999.0f, 10000000.0f, 0.0000001f, 0.00000015f, 0.00000001f,
                            1234567.5f, 12345665.0f, 0.1f,       2.0f / 3.0f, 1.0f};
  for (float centre : kCentres) {
    float below = centre;
    float above = centre;
    for (int i = 0; i < 8; ++i) {
      sample.push_back(below = std::nextafter(below, 0.0f));
      sample.push_back(above = std::nextafter(above, FLT_MAX));
    }
    sample.push_back(centre);
  }
  // Eight-digit integers ending in 5 are exact singles and halves at the seventh digit.
  for (int i = 0; i < 200; ++i) {
    sample.push_back(static_cast<float>(10000000 + (Draw(random) % 677721) * 10 + 5));
  }
  for (int power = -45; power <= 38; ++power) {
    const float ten = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
    sample.push_back(ten);
    sample.push_back(std::nextafter(ten, 0.0f));
  }
  return sample;
}

TEST(PlainDigitsValueTest, GivesTextToNumbersValueForOneToNineDigitsOnly) {
  for (const char* text : {"0", "7", "0020", "999999999", "000000001"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(PlainDigitsValue(text).has_value());
    EXPECT_EQ(TextToNumber(text), *PlainDigitsValue(text));
  }
  for (const char* text :
       {"", "1234567890", " 1", "1 ", "+1", "-1", "1.", "1E2", "12%", "&H1", "1/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(PlainDigitsValue(text).has_value());
  }
}

TEST(NumberToTextPropertyTest, MatchesExactDecimalDigits) {
  for (float value : SampleSingles()) {
    const std::string want = ExpectedText(value);
    if (want != NumberToText(value)) {
      ADD_FAILURE() << "value " << std::hexfloat << value << ": want \"" << want << "\", got \""
                    << NumberToText(value) << "\"";
    }
  }
}

// A random decimal in the form the library reads too: sign, digits with a
// point somewhere, and an exponent that reaches both ends of the range.
std::string RandomDecimal(std::mt19937& random, std::size_t digitCount) {
  std::string text;
  if (Draw(random) % 3 == 0) text += Draw(random) % 2 ? "-" : "+";
  std::string digits;
  for (std::size_t i = 0; i < digitCount; ++i) digits += static_cast<char>('0' + Draw(random) % 10);
  const std::size_t point = Draw(random) % (digits.size() + 1);
  text += digits.substr(0, point) + "." + digits.substr(point);
  if (Draw(random) % 4 != 0) {
    text += Draw(random) % 2 ? "E" : "e";
    text += std::to_string(static_cast<int>(Draw(random) % 700) - 350);
  }
  return text;
}

// Whether a decimal of RandomDecimal's form with at most eighteen
// significant digits reaches the largest finite double, 0.17976931348623157
// 08...e309: no such decimal lies between it and 0.179769313486231571e309,
// the least of them above it. Worked out on the digits, since a long double
// is no wider than a double on some processors.
bool ReachesLargestDouble(const std::string& text) {
  std::string digits;
  long order = 0;  // the value is 0.<digits> times ten to this power
  bool afterPoint = false;
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      afterPoint = true;
    } else if (digits.empty() && text[i] == '0') {
      if (afterPoint) --order;
    } else {
      digits += text[i];
      if (!afterPoint) ++order;
    }
  }
  if (digits.empty()) return false;
  if (i < text.size()) order += std::stol(text.substr(i + 1));
  digits.resize(18, '0');
  return order > 309 || (order == 309 && digits >= "179769313486231571");
}

// The library's value of a decimal, with the digits past the eighteenth
// significant one made zeros; HUGE_VAL stands for a value that reaches the
// largest finite double.
double LibraryValue(std::string text) {
  int significant = 0;
  for (char& c : text) {
    if (c == 'e' || c == 'E') break;
    if ((c < '1' || c > '9') && (c != '0' || significant == 0)) continue;
    if (++significant > 18) c = '0';
  }
  if (ReachesLargestDouble(text)) return HUGE_VAL;
  return std::strtod(text.c_str(), nullptr) + 0.0;  // + 0.0 clears a negative zero
}

TEST(TextToNumberPropertyTest, MatchesTheLibraryOnRandomDecimals) {
  std::mt19937 random(19870401);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomDecimal(random, 1 + Draw(random) % (i % 2 ? 18 : 30));
    const double want = LibraryValue(text);
    if (want == HUGE_VAL) {
      if (CodeOfReading(text) != code::kOverflow) ADD_FAILURE() << text << ": no overflow raised";
      continue;
    }
    const double got = TextToNumber(text);
    if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want)) {
      ADD_FAILURE() << text << ": want " << std::hexfloat << want << ", got " << got;
    }
  }
}

}  // namespace
}  // namespace tagmix::test
