#include "run/run.h"

#include <cassert>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "arealist/area_list_loader.h"
#include "base/memory_reserve.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "controlfile/merge_pass.h"
#include "run/banner.h"
#include "run/command_line.h"
#include "run/error_trap.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix {

namespace {

constexpr DosVersion kLowestSystemVersion{2, 10};
constexpr std::string_view kOutOfMemoryAtStart = "\r\nOut of memory\r\n";

constexpr std::string_view kUsageLines[] = {
    "Error on Command Line...",     "", "Command line is as follows...", "",
    "TAGMIX -aAREAS.BBS -bBBS.CTL",
};
// Asked for, the usage text is no error.
constexpr std::span<const std::string_view> kHelpLines = std::span(kUsageLines).subspan(2);

// The build gives the project's version and the licence's own line, so that
// neither is kept here a second time.
constexpr std::string_view kVersionLines[] = {"tagmix " TAGMIX_VERSION, TAGMIX_LICENCE_LINE};

bool IsSupported(DosVersion version) {
  if (version.major != kLowestSystemVersion.major) {
    return version.major > kLowestSystemVersion.major;
  }
  return version.minor >= kLowestSystemVersion.minor;
}

// Before the trap exists only the start-up checks stop the run: they write
// to the host directly and print nothing but their one message.
int StopAtStart(std::string_view message, ConsoleHost& console) {
  console.WriteToConsole(message);
  return exit_status::kStartupCheckFailed;
}

// The message of the start-up check that the facts fail, if any.
std::optional<std::string_view> FailedStartupCheck(const HostFacts& facts) {
  if (!facts.standardHandlesOpen) return "\r\nStandard handle closed and no null device\r\n";
  // Never fires on the real hosts: POSIX reports DOS 5.0, Windows 5.50.
  if (!IsSupported(facts.systemVersion)) return "\r\nRequires DOS 2.10 or later\r\n";
  // Without a current drive the run cannot say where $BBS$.CTL belongs.
  if (!facts.currentDirectoryOnDrive) return "\r\nCurrent directory is on no drive\r\n";
  return std::nullopt;
}

void WriteBanner(Console& console) {
  console.WriteLine("");
  console.WriteLine(kBannerTitle);
  console.WriteLine(kBannerSubtitle);
  console.WriteLine("");
}

void WriteLines(Console& console, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) console.WriteLine(line);
}

// The run sequence after the trap is armed. Any RunError raised in here
// abandons the rest of it and goes to the trap in RunTagmix.
int RunPhases(TextIo& io, std::string_view commandTail) {
  // The version comes alone, with no banner before it, as the first line of
  // its output is what a tool reading "--version" takes for the version.
  const TailRequest request = RequestOf(commandTail);
  if (request == TailRequest::kVersion) {
    WriteLines(io.console, kVersionLines);
    return EndRun(io, exit_status::kSuccess);
  }
  WriteBanner(io.console);
  if (request == TailRequest::kHelp) {
    WriteLines(io.console, kHelpLines);
    return EndRun(io, exit_status::kSuccess);
  }
  std::optional<RunOptions> options = WithMemory(
      code::kOutOfStringSpace, [&] { return ParseCommandTail(DosCommandTail(commandTail)); });
  if (!options) {
    WriteLines(io.console, kUsageLines);
    return EndRun(io, exit_status::kUsage);
  }
  RunReport report(io.console, options->areaListPath, options->controlFilePath);
  AreaTable table = LoadAreaList(report, io);
  MergeControlFile(report, table, io);
  return EndRun(io, exit_status::kSuccess);
}

// The run once the start-up checks have passed, in a frame of its own: the
// console's line buffer lives in it, over a hundred KiB of stack, which a
// process under a tight limit on its address space may not be able to
// have. The checks before it then still run, in a small frame, and report
// the lack of memory.
[[gnu::noinline]] int RunArmed(Host& host, std::string_view commandTail, std::size_t readBlockSize,
                               std::size_t writeBlockSize) {
  // Made first, which arms the trap: once armed it reports the failure and
  // ends the run.
  TextIo io(host, readBlockSize, writeBlockSize);
  try {
    return RunPhases(io, commandTail);
  } catch (const RunError& error) {
    return ReportRunError(error.code(), io);
  } catch (const std::bad_alloc&) {
    // The backstop: an allocation that no WithMemory covers still ends the
    // run through the trap, as a lack of memory for the program's data,
    // rather than through std::terminate.
    return ReportRunError(code::kOutOfMemory, io);
  }
}

// A failure before the trap is armed: the only one is a lack of memory while
// the host gathers its facts, which fails the start-up check.
int FailedBeforeTrap(ErrorCode code, ConsoleHost& console) {
  assert(code == code::kOutOfMemory && "only the facts can fail before the trap, for memory");
  (void)code;
  return StopAtStart(kOutOfMemoryAtStart, console);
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
  if (!reserve.held()) return StopAtStart(kOutOfMemoryAtStart, host);
  try {
    const HostFacts& facts = host.Facts();
    if (std::optional<std::string_view> message = FailedStartupCheck(facts)) {
      return StopAtStart(*message, host);
    }
    return RunArmed(host, facts.commandTail, readBlockSize, writeBlockSize);
  } catch (const RunError& error) {
    return FailedBeforeTrap(error.code(), host);
  } catch (const std::bad_alloc&) {
    return FailedBeforeTrap(code::kOutOfMemory, host);
  }
}

}  // namespace tagmix
