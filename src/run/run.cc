#include "run/run.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "arealist/area_list_loader.h"
#include "base/line_end.h"
#include "base/memory_reserve.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "controlfile/merge_pass.h"
#include "run/banner.h"
#include "run/command_line.h"
#include "run/error_trap.h"
#include "run/failure_line.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix {

namespace {

constexpr DosVersion kLowestSystemVersion{2, 10};
constexpr std::string_view kOutOfMemoryAtStart = "Out of memory";

constexpr std::string_view kUsageLines[] = {
    "Error on Command Line...",     "", "Command line is as follows...", "",
    "TAGMIX -aAREAS.BBS -bBBS.CTL",
};
// Asked for, the usage text is no error: it comes without the error's lines,
// and what each option does, the drive map, the exit statuses and where the
// manual is follow it. The build names the manual as the system's package
// has it.
constexpr std::span<const std::string_view> kHelpUsage = std::span(kUsageLines).subspan(2);
constexpr std::string_view kManualLine = "Full documentation: " TAGMIX_MANUAL;
constexpr std::string_view kHelpDetails[] = {
    "",
    "  -aFILE      the area list to read (AREAS.BBS when not given)",
    "  -bFILE      the control file to read (BBS.CTL when not given)",
    "  --help      print this text",
    "  --version   print the version and the licence",
    "TAGMIX_DRIVE_A to TAGMIX_DRIVE_Z: the directory that each DOS drive stands for",
    "Exit status: 0 done, 1 a start-up check failed, 2 an error on the command line,",
    "  any other: the number of the error that ended the run",
    kManualLine,
};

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
// to the host directly and print nothing but an empty line and their one
// message, each ended as the console ends its lines, and the message's line
// on standard error. The message is put together on the stack, since one of
// them reports a lack of memory.
int StopAtStart(std::string_view message, ConsoleHost& console) {
  const std::string_view end = LineEndBytes(console.ConsoleLineEnd());
  std::array<char, 80> text{};
  assert(message.size() + 2 * end.size() <= text.size() && "a start-up message fits its line");
  char* next = std::copy(end.begin(), end.end(), text.begin());
  next = std::copy(message.begin(), message.end(), next);
  next = std::copy(end.begin(), end.end(), next);
  console.WriteToConsole({text.data(), static_cast<std::size_t>(next - text.data())});
  WriteFailureLine(exit_status::kStartupCheckFailed, message, console);
  return exit_status::kStartupCheckFailed;
}

// The message of the start-up check that the facts fail, if any.
std::optional<std::string_view> FailedStartupCheck(const HostFacts& facts) {
  if (!facts.standardHandlesOpen) return "Standard handle closed and no null device";
  // The DOS program's rule, kept as it was. It cannot fire on either real
  // host: the POSIX host reports DOS 5.0 and the Windows host 5.50; only a
  // test's host offers an older version.
  if (!IsSupported(facts.systemVersion)) return "Requires DOS 2.10 or later";
  // Without a current drive the run cannot say where $BBS$.CTL belongs.
  if (!facts.currentDirectoryOnDrive) return "Current directory is on no drive";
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

// How the run sequence ended: its exit status and, after an error on the
// command line, the part of the host's tail at fault, as it was typed.
struct PhasesEnd {
  int status = exit_status::kSuccess;
  std::string_view tailFault;
};

// The run sequence after the trap is armed, for what the tail asks. Any
// RunError raised in here abandons the rest of it and goes to the trap in
// RunTagmix.
PhasesEnd RunPhases(TextIo& io, TailRequest request, std::string_view commandTail) {
  // The version comes alone, with no banner before it, as the first line of
  // its output is what a tool reading "--version" takes for the version.
  if (request == TailRequest::kVersion) {
    WriteLines(io.console, kVersionLines);
    return {EndRun(io, exit_status::kSuccess), {}};
  }
  WriteBanner(io.console);
  if (request == TailRequest::kHelp) {
    WriteLines(io.console, kHelpUsage);
    WriteLines(io.console, kHelpDetails);
    return {EndRun(io, exit_status::kSuccess), {}};
  }
  ParsedTail parsed = WithMemory(code::kOutOfStringSpace,
                                 [&] { return ParseCommandTail(DosCommandTail(commandTail)); });
  if (!parsed.options) {
    WriteLines(io.console, kUsageLines);
    return {EndRun(io, exit_status::kUsage), TypedPart(commandTail, parsed.fault)};
  }
  const RunOptions& options = *parsed.options;
  RunReport report(io.console, io.files.failure(), options.areaListPath, options.controlFilePath);
  AreaTable table = LoadAreaList(report, io);
  MergeControlFile(report, table, io);
  return {EndRun(io, exit_status::kSuccess), {}};
}

// The run sequence under the trap; how it ended.
PhasesEnd RunTrapped(TextIo& io, TailRequest request, std::string_view commandTail) {
  try {
    return RunPhases(io, request, commandTail);
  } catch (const RunError& error) {
    return {ReportRunError(error.code(), io), {}};
  } catch (const std::bad_alloc&) {
    // The backstop: an allocation that no WithMemory covers still ends the
    // run through the trap, as a lack of memory for the program's data,
    // rather than through std::terminate.
    return {ReportRunError(code::kOutOfMemory, io), {}};
  }
}

// The run once the start-up checks have passed (or, for the help and the
// version, were not needed), in a frame of its own: the file table and the
// failure's note live in it, some KiB of stack, and the checks before it
// run in a small frame.
[[gnu::noinline]] int RunArmed(Host& host, TailRequest request, std::string_view commandTail,
                               std::size_t readBlockSize, std::size_t writeBlockSize,
                               LineEnd fileLineEnd) {
  // Made first, which arms the trap: once armed it reports the failure and
  // ends the run.
  TextIo io(host, readBlockSize, writeBlockSize, fileLineEnd);
  const PhasesEnd end = RunTrapped(io, request, commandTail);
  // After everything the run wrote to the console, its failure's one line.
  if (end.status == exit_status::kUsage) {
    WriteUsageLine(end.tailFault, host);
  } else if (end.status != exit_status::kSuccess) {
    WriteFailureLine(end.status, io.files.failure(), host);
  }
  return end.status;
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

int RunTagmix(Host& host, std::size_t readBlockSize, std::size_t writeBlockSize,
              LineEnd fileLineEnd) {
  // Nothing has taken memory from the heap before this point (the host
  // gathers its facts only when asked), and the reserve comes first of all:
  // from here any allocation that fails can be raised and reported.
  MemoryReserve reserve;
  if (!reserve.held()) return StopAtStart(kOutOfMemoryAtStart, host);
  try {
    const HostFacts& facts = host.Facts();
    if (!facts.stackMapped) return StopAtStart(kOutOfMemoryAtStart, host);
    // The help and the version tell what the program is wherever it is
    // started; the start-up checks are about a run on files.
    const TailRequest request = RequestOf(facts.commandTail);
    if (request == TailRequest::kRun) {
      if (std::optional<std::string_view> message = FailedStartupCheck(facts)) {
        return StopAtStart(*message, host);
      }
    }
    return RunArmed(host, request, facts.commandTail, readBlockSize, writeBlockSize, fileLineEnd);
  } catch (const RunError& error) {
    return FailedBeforeTrap(error.code(), host);
  } catch (const std::bad_alloc&) {
    return FailedBeforeTrap(code::kOutOfMemory, host);
  }
}

}  // namespace tagmix
