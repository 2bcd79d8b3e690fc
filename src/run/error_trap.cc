#include "run/error_trap.h"

#include <array>
#include <cassert>
#include <optional>

#include "base/run_error.h"

namespace tagmix {

namespace {

constexpr std::string_view kInvalidFileName = "** ERROR - Invalid file name";
constexpr std::string_view kDriveNotReady = "** ERROR - Disk drive not ready";
constexpr std::string_view kFileOrPathNotFound = "** ERROR - File or path not found";
constexpr std::string_view kUnknownError =
    "** ERROR - Unknown Error.  ('Beta' write some new code...)";

constexpr std::string_view kProgramName = "TAGMIX";
constexpr std::size_t kModuleNameWidth = 8;
// The general report's address is a segment, naming the step that failed,
// and an offset. Only one step ever reaches the general report, EndRun
// closing the files still open (every other failure goes to the trap), so
// the segment is one fixed number and the offset is the number of the file
// that failed to close.
constexpr int kEndRunStep = 7;
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
// Brief, so that keys still arriving from before the failure are discarded too.
constexpr int kKeyPromptPauseMilliseconds = 500;

// Puts the bytes at `at` and returns where they end.
char* Place(char* at, std::string_view bytes) {
  for (char c : bytes) *at++ = c;
  return at;
}

char* PlaceFourHexDigits(char* at, int value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int position = 3; position >= 0; --position) {
    at[position] = kDigits[value & 0xF];
    value >>= 4;
  }
  return at + 4;
}

void PromptForKey(TextIo& io) {
  io.console.WriteLine("");
  io.console.WriteItem(kKeyPrompt);
  io.host.Pause(kKeyPromptPauseMilliseconds);
  io.host.DiscardTypedKeys();
  io.host.WaitForKey();
  io.console.WriteLine("");
}

}  // namespace

std::string_view TrapMessage(ErrorCode code) {
  switch (code) {
    case code::kBadFileName:
      return kInvalidFileName;
    case code::kDiskNotReady:
      return kDriveNotReady;
    case code::kFileNotFound:
    case code::kPathNotFound:
      return kFileOrPathNotFound;
    default:
      return kUnknownError;
  }
}

int ReportRunError(ErrorCode code, TextIo& io) {
  io.console.WriteLine(TrapMessage(code));
  return EndRun(io, CodeNumber(code));
}

int EndRun(TextIo& io, int exitStatus) {
  std::optional<CloseFailure> failure = io.files.CloseAll();
  if (!failure) return exitStatus;
  return ReportUntrappedError(*failure, io);
}

LocationText::LocationText(int fileNumber) {
  static_assert(kProgramName.size() <= kModuleNameWidth);
  char* at = Place(text_.data(), " in module ");
  at = Place(at, kProgramName);
  for (std::size_t pad = kProgramName.size(); pad < kModuleNameWidth; ++pad) *at++ = ' ';
  at = Place(at, " at address ");
  at = PlaceFourHexDigits(at, kEndRunStep);
  *at++ = ':';
  at = PlaceFourHexDigits(at, fileNumber);
  assert(at == text_.data() + text_.size() && "the location text fills its buffer");
}

int ReportUntrappedError(const CloseFailure& failure, TextIo& io) {
  io.console.WriteLine("");
  // The standard text and its location are one item, so the width rule
  // keeps them together; the longest standard text has 23 characters.
  std::array<char, 64 + sizeof(LocationText)> line;
  std::string_view text = StandardText(failure.code).substr(0, 64);
  char* end = Place(Place(line.data(), text), LocationText(failure.fileNumber).view());
  io.console.WriteLine(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
  io.files.CloseAllQuietly();
  if (io.host.StandardInputIsConsole() && io.console.isDisplay()) PromptForKey(io);
  return CodeNumber(failure.code);
}

}  // namespace tagmix
