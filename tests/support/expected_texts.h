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

/// What "--help" prints after the banner, each line ended by an LF (see
/// OnConsole): the usage lines, the options, the drive map, the exit
/// statuses and where the manual is, as the system's package has it.
inline constexpr std::string_view kHelpText =
    "Command line is as follows...\n"
    "\n"
    "TAGMIX -aAREAS.BBS -bBBS.CTL\n"
    "\n"
    "  -aFILE      the area list to read (AREAS.BBS when not given)\n"
    "  -bFILE      the control file to read (BBS.CTL when not given)\n"
    "  --help      print this text\n"
    "  --version   print the version and the licence\n"
    "TAGMIX_DRIVE_A to TAGMIX_DRIVE_Z: the directory that each DOS drive stands for\n"
    "Exit status: 0 done, 1 a start-up check failed, 2 an error on the command line,\n"
    "  any other: the number of the error that ended the run\n"
#ifdef _WIN32
    "Full documentation: tagmix.html, beside tagmix.exe in the zip\n";
#else
    "Full documentation: man tagmix\n";
#endif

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
