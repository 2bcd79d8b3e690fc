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
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
// Brief, so that keys still arriving from before the failure are discarded too.
constexpr int kKeyPromptPauseMilliseconds = 500;

struct CloseFailure {
  ErrorCode code;
  int fileNumber;
};

using OpenNumbers = std::array<bool, FileTable::kHighestNumber + 1>;

OpenNumbers SnapshotOpenNumbers(const FileTable& files) {
  OpenNumbers open{};
  for (int number = 1; number <= FileTable::kHighestNumber; ++number) {
    open[static_cast<std::size_t>(number)] = files.IsOpen(number);
  }
  return open;
}

// CloseAll closes in number order and stops at the first failure, freeing the
// failing number and leaving the later ones open: the failing file is the
// highest number that was open before and is free now.
int FailedNumber(const OpenNumbers& before, const FileTable& files) {
  for (int number = FileTable::kHighestNumber; number >= 1; --number) {
    if (before[static_cast<std::size_t>(number)] && !files.IsOpen(number)) return number;
  }
  return 0;
}

// The one place besides the trap where a RunError is caught: a failure while
// the run is ending must not reach the trap again.
std::optional<CloseFailure> CloseOpenFiles(TextIo& io) {
  OpenNumbers before = SnapshotOpenNumbers(io.files);
  try {
    io.files.CloseAll();
    return std::nullopt;
  } catch (const RunError& error) {
    return CloseFailure{error.code(), FailedNumber(before, io.files)};
  }
}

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

void InstallErrorTrap(ErrorTrap& trap) { trap.trapInstalled = true; }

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

int ReportRunError(ErrorCode code, ErrorTrap& trap, TextIo& io) {
  trap.trapClosed = true;
  io.console.WriteLine(TrapMessage(code));
  return EndRun(trap, io, CodeNumber(code));
}

int EndRun(ErrorTrap& trap, TextIo& io, int exitStatus) {
  trap.trapClosed = true;
  std::optional<CloseFailure> failure = CloseOpenFiles(io);
  if (!failure) return exitStatus;
  return ReportUntrappedError(failure->code, {kEndRunStep, failure->fileNumber}, io);
}

LocationText::LocationText(FailureAddress address) {
  static_assert(kProgramName.size() <= kModuleNameWidth);
  char* at = Place(text_.data(), " in module ");
  at = Place(at, kProgramName);
  for (std::size_t pad = kProgramName.size(); pad < kModuleNameWidth; ++pad) *at++ = ' ';
  at = Place(at, " at address ");
  at = PlaceFourHexDigits(at, address.step);
  *at++ = ':';
  at = PlaceFourHexDigits(at, address.fileNumber);
  assert(at == text_.data() + text_.size() && "the location text fills its buffer");
}

int ReportUntrappedError(ErrorCode code, FailureAddress address, TextIo& io) {
  io.console.WriteLine("");
  // The standard text and its location are one item, so the width rule
  // keeps them together; the longest standard text has 23 characters.
  std::array<char, 64 + sizeof(LocationText)> line;
  std::string_view text = StandardText(code).substr(0, 64);
  char* end = Place(Place(line.data(), text), LocationText(address).view());
  io.console.WriteLine(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
  // Each pass frees the file that failed, so this ends.
  while (CloseOpenFiles(io)) {
  }
  if (io.host.StandardInputIsConsole() && io.console.isDisplay()) PromptForKey(io);
  return CodeNumber(code);
}

}  // namespace tagmix
