#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/run_error.h"

namespace tagmix::test {

/// The texts the program prints, byte for byte, written down once for every
/// test. They are the tests' own statement of the texts, not the program's
/// table read back: one test holds the program's tables against them, and
/// every other test that expects a text reads it from here.

/// The trap's message lines, without their line end.
inline constexpr std::string_view kInvalidFileNameMessage = "** ERROR - Invalid file name";
inline constexpr std::string_view kDriveNotReadyMessage = "** ERROR - Disk drive not ready";
inline constexpr std::string_view kFileOrPathNotFoundMessage = "** ERROR - File or path not found";
inline constexpr std::string_view kUnknownErrorMessage =
    "** ERROR - Unknown Error.  ('Beta' write some new code...)";

/// The prompt after a general report on an interactive console.
inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

/// The trap's message for a code: the three messages of their own (64; 71;
/// 53 and 76, which share one), the catch-all for any other.
std::string_view ExpectedTrapMessage(std::int16_t code);
inline std::string_view ExpectedTrapMessage(ErrorCode code) {
  return ExpectedTrapMessage(static_cast<std::int16_t>(code));
}

/// A code and its standard text.
struct CodeText {
  std::int16_t code;
  std::string_view text;
};

/// Every code that has a standard text, with the text the general report
/// prints for it.
std::span<const CodeText> StandardTexts();

/// The standard text of a code; empty for a code without one.
std::string_view ExpectedStandardText(std::int16_t code);
inline std::string_view ExpectedStandardText(ErrorCode code) {
  return ExpectedStandardText(static_cast<std::int16_t>(code));
}

}  // namespace tagmix::test
