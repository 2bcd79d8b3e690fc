#include "run/run.h"

#include <optional>
#include <string_view>

#include "arealist/area_list_loader.h"
#include "base/memory_reserve.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "controlfile/merge_pass.h"
#include "run/command_line.h"
#include "run/error_trap.h"
#include "textio/text_io.h"

namespace tagmix {

namespace {

constexpr DosVersion kLowestSystemVersion{2, 10};
constexpr std::string_view kOutOfMemoryAtStart = "\r\nOut of memory\r\n";

constexpr std::string_view kTitle =
    "TAGMIX v1.20 - echomail area merger for the board control file";
constexpr std::string_view kSubtitle = "Reads the area list and the control file, writes $BBS$.CTL";

constexpr std::string_view kUsageLines[] = {
    "Error on Command Line...",     "", "Command line is as follows...", "",
    "TAGMIX -aAREAS.BBS -bBBS.CTL",
};

bool IsSupported(DosVersion version) {
  if (version.major != kLowestSystemVersion.major) {
    return version.major > kLowestSystemVersion.major;
  }
  return version.minor >= kLowestSystemVersion.minor;
}

// These checks come before the trap exists, so they write to the host
// directly and print nothing but their one message.
std::optional<int> FailedStartupCheck(const HostFacts& facts, ConsoleHost& console) {
  std::string_view message;
  if (!IsSupported(facts.systemVersion)) {
    message = "\r\nRequires DOS 2.10 or later\r\n";
  } else if (!facts.dataMemoryAvailable) {
    message = kOutOfMemoryAtStart;
  } else if (!facts.currentDirectoryOnDrive) {
    // Without a current drive the run cannot say where $BBS$.CTL belongs.
    message = "\r\nCurrent directory is on no drive\r\n";
  } else {
    return std::nullopt;
  }
  console.WriteToConsole(message);
  return exit_status::kStartupCheckFailed;
}

void WriteBanner(Console& console) {
  console.WriteLine("");
  console.WriteLine(kTitle);
  console.WriteLine(kSubtitle);
  console.WriteLine("");
}

void WriteUsage(Console& console) {
  for (std::string_view line : kUsageLines) console.WriteLine(line);
}

// The run sequence after the trap is armed. Any RunError raised in here
// abandons the rest of it and goes to the trap in RunTagmix.
int RunPhases(TextIo& io, std::string_view commandTail) {
  WriteBanner(io.console);
  std::optional<RunOptions> options = WithMemory(
      code::kOutOfStringSpace, [&] { return ParseCommandTail(DosCommandTail(commandTail)); });
  if (!options) {
    WriteUsage(io.console);
    return EndRun(io, exit_status::kUsage);
  }
  AreaTable table = LoadAreaList(options->areaListPath, io);
  MergeControlFile({options->controlFilePath, options->areaListPath}, table, io);
  return EndRun(io, exit_status::kSuccess);
}

}  // namespace

int RunTagmix(Host& host) {
  return RunTagmix(host, InputFile::kDefaultBlockSize, OutputFile::kDefaultBlockSize);
}

int RunTagmix(Host& host, std::size_t readBlockSize, std::size_t writeBlockSize) {
  // Nothing has taken memory from the heap before this point (the host
  // gathers its facts only when asked), and the reserve comes first of all:
  // from here any allocation that fails can be raised and reported.
  MemoryReserve reserve;
  if (!reserve.held()) {
    host.WriteToConsole(kOutOfMemoryAtStart);
    return exit_status::kStartupCheckFailed;
  }
  const HostFacts& facts = host.Facts();
  if (std::optional<int> status = FailedStartupCheck(facts, host)) return *status;
  TextIo io(host, readBlockSize, writeBlockSize);
  // The trap: from here every RunError ends the run through ReportRunError.
  try {
    return RunPhases(io, facts.commandTail);
  } catch (const RunError& error) {
    return ReportRunError(error.code(), io);
  }
}

}  // namespace tagmix
