#pragma once

#include <array>
#include <string_view>

#include "base/run_error.h"
#include "textio/text_io.h"

namespace tagmix {

/// The one error trap of a run. A RunError that reaches the run sequence
/// while the trap is installed and not yet closed is reported by
/// ReportRunError; once the trap is closed (it began handling a failure, or
/// the run is ending) a failure goes to the general report instead.
struct ErrorTrap {
  bool trapInstalled = false;  ///< Set by InstallErrorTrap; never cleared.
  bool trapClosed = false;     ///< Set by the trap and by EndRun; never cleared.
};

/// Where a failure of the general report happened, shown as "SSSS:FFFF" in
/// hexadecimal: the step of the run sequence (1 install the trap, 2 banner,
/// 3 command line, 4 defaults, 5 area list, 6 merge, 7 end of the run) and
/// the file number that was being handled, 0 when none.
struct FailureAddress {
  int step = 0;
  int fileNumber = 0;
};

/// The step number of the end of the run.
inline constexpr int kEndRunStep = 7;

/// Arms the trap: the first step of a run.
void InstallErrorTrap(ErrorTrap& trap);

/// The trap: closes it, writes the one message line the code chooses to the
/// console (never to a file) and ends the run through EndRun. Returns the
/// exit status: the code, or the code of a failure while the run ended. It
/// takes no memory from the heap, nor do EndRun and ReportUntrappedError.
[[nodiscard]] int ReportRunError(ErrorCode code, ErrorTrap& trap, TextIo& io);

/// The trap's message for a code, without its line end.
std::string_view TrapMessage(ErrorCode code);

/// Ends the run: closes the trap and every open file, readers and writers,
/// a writer writing out what it holds first. Returns `exitStatus`; when
/// closing raises a RunError, the general report takes over and its code is
/// returned instead. Never raises.
[[nodiscard]] int EndRun(ErrorTrap& trap, TextIo& io, int exitStatus);

/// The general report of a failure the trap does not take: a line end, the
/// code's standard text with the location of the failing step ("Disk full
/// in module TAGMIX   at address 0007:0002"), a line end; then every file
/// still open is closed, further failures ignored; then, when both standard
/// input and standard output are the console, the key prompt and a wait for a
/// key. Returns the code as the exit status. Never raises.
[[nodiscard]] int ReportUntrappedError(ErrorCode code, FailureAddress address, TextIo& io);

/// The location text of the general report, beginning with " in ",
/// put together in place: the report is written without memory from the heap.
class LocationText {
 public:
  explicit LocationText(FailureAddress address);
  std::string_view view() const { return {text_.data(), text_.size()}; }

 private:
  std::array<char, 40> text_;  // " in module TAGMIX   at address 0007:0002"
};

}  // namespace tagmix
