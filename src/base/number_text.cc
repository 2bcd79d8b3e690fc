#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "base/ascii_case.h"
#include "base/run_error.h"

namespace tagmix {

namespace {

// ---------------------------------------------------------------------------
// Number to text

constexpr int kKeptDigits = 7;

// A float is m * 2^k with m below 2^24 and k from -149 up; its exact decimal
// expansion never has more than 112 significant digits, so asking for 120
// after the first gives every digit exactly and the rounding below is the
// only one.
constexpr int kExactDigits = 120;

// A magnitude as the integer `digits` times ten to the power `exponent`.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

void AddOneToLastDigit(DecimalDigits& number) {
  for (auto digit = number.digits.rbegin(); digit != number.digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  // Seven nines became seven zeros: the value is a 1 one place higher.
  number.digits.insert(number.digits.begin(), '1');
  number.digits.pop_back();
  ++number.exponent;
}

void DropTrailingZeros(DecimalDigits& number) {
  while (number.digits.size() > 1 && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.exponent;
  }
}

// Seven significant digits of a positive finite magnitude, the eighth
// deciding, a half rounded away from zero.
DecimalDigits SignificantDigits(float magnitude) {
  char exact[kExactDigits + 16];
  const std::to_chars_result written =
      std::to_chars(exact, exact + sizeof exact, static_cast<double>(magnitude),
                    std::chars_format::scientific, kExactDigits);
  assert(written.ec == std::errc() && "the exact expansion fits its buffer");
  // exact holds "d.ddd...de+XX".
  DecimalDigits number;
  number.digits.push_back(exact[0]);
  number.digits.append(exact + 2, exact + 1 + kKeptDigits);
  const char* exponentText = exact + 2 + kExactDigits + 1;
  if (*exponentText == '+') ++exponentText;
  int scientificExponent = 0;
  std::from_chars(exponentText, written.ptr, scientificExponent);
  number.exponent = scientificExponent - (kKeptDigits - 1);
  if (exact[1 + kKeptDigits] >= '5') AddOneToLastDigit(number);
  DropTrailingZeros(number);
  return number;
}

std::string FixedForm(const DecimalDigits& number) {
  const int count = static_cast<int>(number.digits.size());
  const int beforePoint = count + number.exponent;
  if (beforePoint >= count) {
    return number.digits + std::string(static_cast<std::size_t>(beforePoint - count), '0');
  }
  if (beforePoint > 0) {
    const auto split = static_cast<std::size_t>(beforePoint);
    return number.digits.substr(0, split) + "." + number.digits.substr(split);
  }
  return "." + std::string(static_cast<std::size_t>(-beforePoint), '0') + number.digits;
}

std::string ExponentForm(const DecimalDigits& number) {
  std::string form(1, number.digits[0]);
  if (number.digits.size() > 1) form += "." + number.digits.substr(1);
  const int exponent = static_cast<int>(number.digits.size()) + number.exponent - 1;
  form += exponent < 0 ? "E-" : "E+";
  const int size = exponent < 0 ? -exponent : exponent;
  if (size < 10) form += '0';
  form += std::to_string(size);
  return form;
}

// ---------------------------------------------------------------------------
// Text to number

// Only this many characters of a number are looked at.
constexpr std::size_t kWindow = 255;
constexpr std::size_t kSignificantDigits = 18;

// The point can move at most the window's length, so an exponent beyond this
// is as good as infinite, and holding it there keeps the sum from wrapping.
constexpr long kExponentCap = 100000;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// What the number read from a text looked like, for the type mark test.
struct NumberShape {
  bool anyDigit = false;
  bool plainInteger = true;  // no point, no exponent
};

// "%" and "&" accept only integers of their type; "#" and "!" anything.
void CheckTypeMark(int mark, const NumberShape& shape, double value) {
  double lowest = 0;
  double highest = 0;
  if (mark == '%') {
    lowest = std::numeric_limits<std::int16_t>::min();
    highest = std::numeric_limits<std::int16_t>::max();
  } else if (mark == '&') {
    lowest = std::numeric_limits<std::int32_t>::min();
    highest = std::numeric_limits<std::int32_t>::max();
  } else {
    return;
  }
  if (!shape.anyDigit || !shape.plainInteger || value < lowest || value > highest) {
    RaiseRunError(code::kTypeMismatch);
  }
}

// Characters of a window read one at a time; -1 past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view window) : window_(window) {}

  int Peek() const {
    return position_ < window_.size() ? static_cast<unsigned char>(window_[position_]) : -1;
  }
  void Advance() { ++position_; }

  // Inside a decimal number blanks, tabs, line feeds and carriage returns
  // do not count, wherever they stand.
  int PeekDecimal() {
    while (position_ < window_.size() && IsDecimalBlank(window_[position_])) ++position_;
    return AsciiCapital(Peek());
  }

 private:
  static bool IsDecimalBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  std::string_view window_;
  std::size_t position_ = 0;
};

// A decimal number as read: the value is `digits` times ten to the power
// `pointShift` plus the written exponent.
struct DecimalText {
  bool negative = false;
  std::string digits;  // the first significant digits, no leading zero
  long pointShift = 0;
  long exponent = 0;  // held within kExponentCap
  NumberShape shape;
};

void ReadMantissa(Cursor& cursor, DecimalText& number) {
  bool point = false;
  for (int c = cursor.PeekDecimal();; c = cursor.PeekDecimal()) {
    if (c == '.') {
      if (point) return;
      point = true;
      number.shape.plainInteger = false;
    } else if (IsDigit(c)) {
      number.shape.anyDigit = true;
      const bool significant = c != '0' || !number.digits.empty();
      if (significant && number.digits.size() < kSignificantDigits) {
        number.digits.push_back(static_cast<char>(c));
        if (point) --number.pointShift;
      } else if (significant && !point) {
        ++number.pointShift;  // a dropped digit before the point
      } else if (!significant && point) {
        --number.pointShift;  // a leading zero after the point
      }
    } else {
      return;
    }
    cursor.Advance();
  }
}

void ReadExponent(Cursor& cursor, DecimalText& number) {
  const int letter = cursor.PeekDecimal();
  if (letter != 'E' && letter != 'D') return;
  cursor.Advance();
  number.shape.plainInteger = false;
  bool negative = false;
  if (const int sign = cursor.PeekDecimal(); sign == '+' || sign == '-') {
    negative = sign == '-';
    cursor.Advance();
  }
  for (int c = cursor.PeekDecimal(); IsDigit(c); c = cursor.PeekDecimal()) {
    number.exponent = std::min(number.exponent * 10 + (c - '0'), kExponentCap);
    cursor.Advance();
  }
  if (negative) number.exponent = -number.exponent;
}

// The largest finite double is an integer of 309 digits. Values that round
// to it lie on either side of it, and overflow is judged on the exact value,
// so the digits of a number of that order are compared with its own.
bool ReachesLargestDouble(std::string_view digits, long order) {
  constexpr int kLargestOrder = DBL_MAX_10_EXP + 1;
  if (order != kLargestOrder) return order > kLargestOrder;
  static const std::array<char, kLargestOrder> kLargestDigits = [] {
    // "d.ddd...de+308": every digit, exactly.
    char exact[kLargestOrder + 16];
    [[maybe_unused]] const std::to_chars_result written = std::to_chars(
        exact, exact + sizeof exact, DBL_MAX, std::chars_format::scientific, kLargestOrder - 1);
    assert(written.ec == std::errc() && "the largest double's digits fit their buffer");
    std::array<char, kLargestOrder> largest{};
    largest[0] = exact[0];
    std::copy(exact + 2, exact + 1 + kLargestOrder, largest.begin() + 1);
    return largest;
  }();
  const std::string_view largest(kLargestDigits.data(), kLargestDigits.size());
  const std::string_view front = largest.substr(0, digits.size());
  if (digits != front) return digits > front;
  // The digits dropped from the number are zeros.
  return largest.find_first_not_of('0', digits.size()) == std::string_view::npos;
}

// Correctly rounded by the library's conversion of the normalised digits;
// the far ends are settled beforehand so that the exponent handed over
// stays small.
double DecimalValue(const DecimalText& number) {
  if (number.digits.empty()) return 0;
  const long scale = number.pointShift + number.exponent;
  const long order = static_cast<long>(number.digits.size()) + scale;  // 10^(order-1) <= value
  if (order > DBL_MAX_10_EXP + 1) RaiseRunError(code::kOverflow);
  if (order < DBL_MIN_10_EXP - DBL_DIG - 2) return 0;
  const std::string normalised = number.digits + "e" + std::to_string(scale);
  double magnitude = 0;
  const std::from_chars_result read =
      std::from_chars(normalised.data(), normalised.data() + normalised.size(), magnitude);
  if (read.ec == std::errc::result_out_of_range) {
    if (order > 0) RaiseRunError(code::kOverflow);
    return 0;
  }
  if (magnitude == DBL_MAX && ReachesLargestDouble(number.digits, order)) {
    RaiseRunError(code::kOverflow);
  }
  if (magnitude == 0) return 0;
  return number.negative ? -magnitude : magnitude;
}

double ReadDecimal(std::string_view window) {
  Cursor cursor(window);
  DecimalText number;
  if (const int sign = cursor.PeekDecimal(); sign == '+' || sign == '-') {
    number.negative = sign == '-';
    cursor.Advance();
  }
  ReadMantissa(cursor, number);
  ReadExponent(cursor, number);
  const double value = DecimalValue(number);
  CheckTypeMark(cursor.PeekDecimal(), number.shape, value);
  return value;
}

int RadixDigit(int c, unsigned radix) {
  const int capital = AsciiCapital(c);
  int digit = 99;
  if (IsDigit(capital)) digit = capital - '0';
  if (capital >= 'A' && capital <= 'F') digit = capital - 'A' + 10;
  return digit < static_cast<int>(radix) ? digit : -1;
}

// The digits build a 32-bit value (more digits keep its low 32 bits); a value
// whose upper half is clear is read as a signed 16-bit integer, so &HFFFF is -1.
double ReadRadixInteger(std::string_view window, unsigned radix) {
  Cursor cursor(window);
  bool negative = false;
  if (const int sign = cursor.Peek(); sign == '+' || sign == '-') {
    negative = sign == '-';
    cursor.Advance();
  }
  NumberShape shape;
  std::uint32_t bits = 0;
  for (int digit = RadixDigit(cursor.Peek(), radix); digit >= 0;
       digit = RadixDigit(cursor.Peek(), radix)) {
    shape.anyDigit = true;
    bits = bits * radix + static_cast<std::uint32_t>(digit);
    cursor.Advance();
  }
  if (negative) bits = 0u - bits;
  const double value = (bits >> 16) == 0 ? static_cast<std::int16_t>(bits & 0xFFFFu)
                                         : static_cast<std::int32_t>(bits);
  CheckTypeMark(cursor.Peek(), shape, value);
  return value;
}

// After "&": "H" or "O" picks the radix and is passed over; any other
// character means octal and already belongs to the number.
double ReadRadixNumber(std::string_view afterAmpersand) {
  const int letter = afterAmpersand.empty() ? -1 : AsciiCapital(afterAmpersand[0]);
  const unsigned radix = letter == 'H' ? 16 : 8;
  if (letter == 'H' || letter == 'O') afterAmpersand.remove_prefix(1);
  return ReadRadixInteger(afterAmpersand.substr(0, kWindow), radix);
}

}  // namespace

std::string NumberToText(float value) {
  assert(std::isfinite(value) && "every number kept is finite");
  if (value == 0) return " 0";
  const DecimalDigits number = SignificantDigits(std::fabs(value));
  const int count = static_cast<int>(number.digits.size());
  const bool fixed = number.exponent >= -kKeptDigits && count + number.exponent <= kKeptDigits;
  return (value < 0 ? "-" : " ") + (fixed ? FixedForm(number) : ExponentForm(number));
}

std::string ConsoleNumberText(float value) { return NumberToText(value) + " "; }

double TextToNumber(std::string_view text) {
  if (std::optional<double> plain = PlainDigitsValue(text)) return *plain;
  const std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  if (text[0] == '&') return ReadRadixNumber(text.substr(1));
  return ReadDecimal(text.substr(0, kWindow));
}

}  // namespace tagmix
