#pragma once

#include <array>
#include <string_view>

#include "base/run_error.h"
#include "textio/text_io.h"

namespace tagmix {

/// The trap: writes the one message line the code chooses to the console
/// (never to a file) and ends the run through EndRun. Returns the exit
/// status: the code, or the code of a failure while the run ended. It takes
/// no memory from the heap, nor do EndRun and ReportUntrappedError.
[[nodiscard]] int ReportRunError(ErrorCode code, TextIo& io);

/// The trap's message for a code, without its line end.
std::string_view TrapMessage(ErrorCode code);

/// Ends the run: closes every open file, readers and writers, a writer
/// writing out what it holds first. Returns `exitStatus`; when a file fails
/// to close, the general report takes over and the failure's code is
/// returned instead. Never raises.
[[nodiscard]] int EndRun(TextIo& io, int exitStatus);

/// The general report of a failure while the run ends, which the trap does
/// not take: a line end, the code's standard text with the location of the
/// failure ("Disk full in module TAGMIX   at address 0007:0002" for file 2),
/// a line end; then every file still open is closed, further failures
/// ignored and kept out of the failure note, which tells the one reported;
/// then, when both standard input and standard output are the console, the
/// key prompt and a wait for a key. Returns the code as the exit status.
/// Never raises.
[[nodiscard]] int ReportUntrappedError(const CloseFailure& failure, TextIo& io);

/// The location text of the general report, beginning with " in ", put
/// together in place: the report is written without memory from the heap.
/// The address is that of the end of the run, the one step whose failures
/// the general report takes, shown as "0007:FFFF" in hexadecimal: 7 and the
/// number of the file that failed to close.
class LocationText {
 public:
  explicit LocationText(int fileNumber);
  std::string_view view() const { return {text_.data(), text_.size()}; }

 private:
  std::array<char, 40> text_;  // " in module TAGMIX   at address 0007:0002"
};

}  // namespace tagmix
