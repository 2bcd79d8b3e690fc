#pragma once

#include <string>
#include <string_view>

namespace tagmix {

/// The text of a single-precision number: a sign position ("-" or a blank),
/// then seven significant digits at most, rounded half away from zero, in
/// fixed form (".5", "9999999", ".0000001") or exponent form ("1E+07",
/// "1.5E-07"). Never fails.
std::string NumberToText(float value);

/// The console form of a number: its text and one blank.
std::string ConsoleNumberText(float value);

/// The number a text stands for; 0 when it holds none. Decimal numbers (with
/// blanks ignored inside, "E" or "D" exponents, 18 significant digits, type
/// marks "#", "!", "%", "&") and "&H"/"&O" radix integers. Raises RunError 6
/// when a decimal's magnitude reaches the largest finite double, 13 when a
/// "%" or "&" mark follows a number that is no integer of that type.
double TextToNumber(std::string_view text);

}  // namespace tagmix
