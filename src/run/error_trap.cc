#include "run/error_trap.h"

#include <array>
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

std::string FourHexDigits(int value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int position = 3; position >= 0; --position) {
    text[static_cast<std::size_t>(position)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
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

std::string LocationText(FailureAddress address) {
  std::string module(kProgramName);
  module.resize(kModuleNameWidth, ' ');
  return " in module " + module + " at address " + FourHexDigits(address.step) + ":" +
         FourHexDigits(address.fileNumber);
}

int ReportUntrappedError(ErrorCode code, FailureAddress address, TextIo& io) {
  io.console.WriteLine("");
  io.console.WriteLine(std::string(StandardText(code)) + LocationText(address));
  // Each pass frees the file that failed, so this ends.
  while (CloseOpenFiles(io)) {
  }
  if (io.host.StandardInputIsConsole() && io.console.isDisplay()) PromptForKey(io);
  return CodeNumber(code);
}

}  // namespace tagmix
