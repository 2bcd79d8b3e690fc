// TextToNumber on arbitrary text. Checks that it gives a finite number or one
// of its two failures, never a negative zero, ignores what stands in front
// of the number, and agrees with plain integer arithmetic on plain digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/run_error.h"

namespace {

struct Outcome {
  std::optional<double> value;
  std::optional<tagmix::ErrorCode> code;
  bool operator==(const Outcome& other) const {
    // Bitwise, so that 0 and -0 differ.
    if (value.has_value() != other.value.has_value() || code != other.code) return false;
    return !value || (*value == *other.value && std::signbit(*value) == std::signbit(*other.value));
  }
};

Outcome Convert(std::string_view text) {
  try {
    return {tagmix::TextToNumber(text), std::nullopt};
  } catch (const tagmix::RunError& error) {
    return {std::nullopt, error.code()};
  }
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "TextToNumber: %s for %zu bytes\n", what, text.size());
  std::abort();
}

// A text of one to fifteen digits and nothing else is its integer value.
std::optional<double> PlainDigits(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Outcome outcome = Convert(text);
  if (outcome.value) {
    if (!std::isfinite(*outcome.value)) Fail("a number that is not finite", text);
    if (*outcome.value == 0 && std::signbit(*outcome.value)) Fail("a negative zero", text);
  } else if (outcome.code != tagmix::code::kOverflow &&
             outcome.code != tagmix::code::kTypeMismatch) {
    Fail("a failure other than overflow or type mismatch", text);
  }
  // Blanks, tabs and line feeds in front are skipped before the 255
  // characters that count, so they never change the outcome.
  if (!(Convert(" \t\n" + std::string(text)) == outcome)) Fail("a front blank mattered", text);
  if (auto digits = PlainDigits(text); digits && !(outcome.value && *outcome.value == *digits)) {
    Fail("plain digits gave another value", text);
  }
  return 0;
}
