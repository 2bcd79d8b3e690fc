#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagmix {

/// The text of a single-precision number: a sign position ("-" or a blank),
/// then at most seven significant digits of the value's exact decimal
/// expansion, the eighth deciding and a half rounded away from zero, in fixed
/// form (".5", "9999999", ".0000001") or exponent form ("1E+07", "1.5E-07").
/// Zero is " 0". Never fails; the value must be finite.
std::string NumberToText(float value);

/// The console form of a number: its text and one blank.
std::string ConsoleNumberText(float value);

/// The number a text stands for; 0 when it holds none, and never a negative
/// zero. Leading blanks, tabs and line feeds are skipped, and then at most 255
/// characters are examined. Decimal numbers ignore blanks, tabs, line feeds
/// and carriage returns inside, take "E" or "D" exponents, keep 18
/// significant digits and round to the nearest double. "&H" (hexadecimal),
/// "&O" or "&" (octal) integers build 32 bits, and a value whose upper half
/// is clear reads as a signed 16-bit integer. A type mark "#" or "!" after a
/// number is accepted; "%" and "&" demand an integer of 16 or 32 bits.
/// Raises RunError 6 when a decimal's magnitude, judged on its full value,
/// reaches the largest finite double; 13 when a "%" or "&" mark follows a
/// number that is no integer of that type.
double TextToNumber(std::string_view text);

/// The value of a text of one to nine digits and nothing else, as
/// TextToNumber gives it; none for any other text. Such a value is exact as a
/// double and is stored as a single without raising. Area numbers are nearly
/// always such a text, which needs none of the number rules.
inline std::optional<double> PlainDigitsValue(std::string_view text) {
  // Nine digits always fit an int32 and convert to double exactly.
  constexpr std::size_t kPlainDigits = 9;
  if (text.empty() || text.size() > kPlainDigits) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace tagmix
