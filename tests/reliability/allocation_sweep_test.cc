// Every allocation of a few whole runs, failed in turn, once and from then on:
// the run must end with 7 or 14 through the trap (or, before the trap exists,
// with the start-up check's "Out of memory"), print its report whole after a
// prefix of what the good run printed, let no std::bad_alloc escape, leave its
// inputs alone, keep "$BBS$.CTL" absent, untouched or a prefix of the good
// output, and leave no handle open. Failing from then on, the trap and the end
// of the run find no memory at all, so they must take none.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arealist/area_table.h"
#include "host/memory_host.h"
#include "host/posix_host.h"
#include "run/run.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep_host.h"
#include "support/banner.h"
#include "support/failure_oracle.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"
#include "support/text_lines.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMismatchesShown = 8;
const std::string kOutOfMemoryAtStart = "\r\nOut of memory\r\n";

struct AllocationRun {
  int status = -1;
  bool badAllocEscaped = false;
  bool otherEscaped = false;
  std::size_t counted = 0;
  std::size_t failed = 0;
  std::string console;
  std::optional<std::string> output;
  std::map<std::string, std::string> inputs;  ///< Every other file, by the scenario's name.
  std::size_t openHandles = 0;
};

struct Blocks {
  const char* name;
  std::size_t read;
  std::size_t write;
};

const Blocks kBlockSettings[] = {
    {"default blocks", 64 * 1024, 64 * 1024},
    {"blocks of 5 bytes read and 16 written", 5, 16},
};

// Only the run is armed: what the test does around it takes memory freely,
// and nothing in the handlers below allocates.
template <typename Body>
void RunArmed(const AllocationFault& fault, AllocationRun& run, Body body) {
  AllocationFaults faults(fault);
  try {
    run.status = body();
  } catch (const std::bad_alloc&) {
    run.badAllocEscaped = true;
  } catch (...) {
    run.otherEscaped = true;
  }
  run.counted = faults.counted();
  run.failed = faults.failed();
}

AllocationRun RunInMemory(const RunScenario& scenario, const Blocks& blocks,
                          const AllocationFault& fault) {
  MemoryHost disk;
  Install(disk, scenario);
  AllocationSweepHost host(disk, disk, /*filesAreProgram=*/false);
  AllocationRun run;
  RunArmed(fault, run, [&] { return RunTagmix(host, blocks.read, blocks.write); });
  run.console = disk.console();
  run.output = disk.FileContents(kOutputPath);
  for (const auto& [path, bytes] : scenario.files) {
    if (path != kOutputPath) run.inputs[path] = disk.FileContents(path).value_or("(gone)");
  }
  run.openHandles = disk.openHandleCount();
  return run;
}

// The working directory for as long as the object lives.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const fs::path& directory) : old_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~ScopedWorkingDirectory() {
    std::error_code ignored;
    fs::current_path(old_, ignored);
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  fs::path old_;
};

// The POSIX host is the program's own: what it allocates, gathering its facts
// included, is counted. Only the console stays in memory.
AllocationRun RunOnRealFiles(const RunScenario& scenario, const Blocks& blocks,
                             const fs::path& directory, const AllocationFault& fault) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    fs::remove_all(entry.path());
  }
  for (const auto& [path, bytes] : scenario.files)
    WriteWholeFile(directory / path.substr(3), bytes);
  ScopedWorkingDirectory workingDirectory(directory);
  EXPECT_EQ("-aAREAS.BBS -bBBS.CTL", scenario.commandTail);
  char program[] = "tagmix";
  char areaList[] = "-aAREAS.BBS";
  char controlFile[] = "-bBBS.CTL";
  char* argv[] = {program, areaList, controlFile, nullptr};

  MemoryHost console;
  AllocationRun run;
  {
    PosixHost files(3, argv, {});
    AllocationSweepHost host(console, files, /*filesAreProgram=*/true);
    RunArmed(fault, run, [&] { return RunTagmix(host, blocks.read, blocks.write); });
    run.openHandles = host.openHandles();
  }
  run.console = console.console();
  const fs::path output = directory / "$BBS$.CTL";
  if (fs::exists(output)) run.output = ReadWholeFile(output);
  for (const auto& [path, bytes] : scenario.files) {
    if (path == kOutputPath) continue;
    const fs::path file = directory / path.substr(3);
    run.inputs[path] = fs::exists(file) ? ReadWholeFile(file) : "(gone)";
  }
  return run;
}

bool IsPrefix(std::string_view prefix, std::string_view of) {
  return prefix.size() <= of.size() && of.substr(0, prefix.size()) == prefix;
}

// What the good run printed before its trap line, if it ended by the trap.
std::string PrintedBeforeTrap(const AllocationRun& good) {
  if (good.status == exit_status::kSuccess) return good.console;
  std::string trap = TrapLine(static_cast<std::int16_t>(good.status));
  EXPECT_TRUE(good.console.ends_with(trap)) << ::testing::PrintToString(good.console);
  return good.console.substr(0, good.console.size() - trap.size());
}

// How a run whose allocation failed differs from what it must be; empty when
// it does not.
std::string Mismatch(const RunScenario& scenario, const AllocationRun& good,
                     const AllocationRun& got) {
  std::ostringstream why;
  if (got.badAllocEscaped) why << "std::bad_alloc escaped the run; ";
  if (got.otherEscaped) why << "an exception escaped the run; ";
  if (got.failed == 0) why << "no allocation failed; ";
  if (got.status == exit_status::kStartupCheckFailed) {
    if (got.console != kOutOfMemoryAtStart) {
      why << "start-up failure with console " << ::testing::PrintToString(got.console) << "; ";
    }
  } else if (got.status == 7 || got.status == 14) {
    std::string trap = TrapLine(static_cast<std::int16_t>(got.status));
    std::string before =
        got.console.substr(0, got.console.size() - std::min(got.console.size(), trap.size()));
    if (!got.console.ends_with(trap) || !IsPrefix(before, PrintedBeforeTrap(good)) ||
        !before.starts_with(kBanner) || !before.ends_with("\r\n")) {
      why << "console " << ::testing::PrintToString(got.console)
          << " is not whole lines the good run printed and one trap line; ";
    }
  } else {
    why << "status " << got.status << "; ";
  }
  auto old = scenario.files.find(kOutputPath);
  std::optional<std::string> untouched;
  if (old != scenario.files.end()) untouched = old->second;
  if (got.output != untouched &&
      !(got.output && good.output && IsPrefix(*got.output, *good.output))) {
    why << "output " << ::testing::PrintToString(got.output)
        << " is neither untouched nor a prefix of the good one; ";
  }
  if (got.inputs != good.inputs) why << "an input changed; ";
  if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
  return why.str();
}

using Runner = std::function<AllocationRun(const AllocationFault&)>;

// Fails the allocations of the good run one by one (and from each on), until
// a run makes fewer allocations than the one to fail.
void SweepEveryAllocation(const RunScenario& scenario, const Runner& run) {
  const AllocationRun good = run({});
  ASSERT_FALSE(good.badAllocEscaped || good.otherEscaped);
  ASSERT_GT(good.counted, 0u);
  int mismatches = 0;
  for (bool fromThenOn : {false, true}) {
    for (std::size_t nth = 1; nth <= good.counted && mismatches < kMismatchesShown; ++nth) {
      AllocationFault fault;
      fault.nth = nth;
      fault.fromThenOn = fromThenOn;
      AllocationRun got = run(fault);
      std::string why = Mismatch(scenario, good, got);
      if (!fromThenOn && got.failed != 1) why += "more than one allocation failed; ";
      if (!why.empty() && ++mismatches <= kMismatchesShown) {
        ADD_FAILURE() << scenario.name << ": allocation " << nth << " of " << good.counted
                      << (fromThenOn ? " and every later one" : "") << " failed: " << why;
      }
    }
  }
}

// Text longer than a string keeps in place, so that every word and line of
// the run takes memory of its own: long paths, tags and node lists, matched
// and new areas.
RunScenario LongWordsRun() {
  const std::string nodes = "1:234/5678.9 1:234/5679.10 1:234/5680.11 1:234/5681.12 2:345/678";
  return {
      "long words",
      {{"C:\\AREAS.BBS", Lines({"Origin line of a system with long names, skipped",
                                "C:\\MAIL\\ECHOES\\LONGNAME LONG.ECHO.NAME.ONE " + nodes,
                                "#C:\\MAIL\\ECHOES\\PASSTHRU LONG.ECHO.PASSING.THROUGH " + nodes,
                                "C:\\MAIL\\ECHOES\\NEWAREA1 LONG.ECHO.NEW.AREA.THREE " + nodes})},
       {"C:\\BBS.CTL",
        Lines({"; a board control file with long lines in its prologue", "MESSAGE AREAS",
               "AREA 1234567 A local area with a long name", "END AREA", "AREA 20 Long echo one",
               "\tECHOMAIL LONG.ECHO.NAME.ONE", "\tSCAN 1:1/1 1:1/2 1:1/3 1:1/4", "END AREA",
               "AREA 30 Gone", "\tECHOMAIL AN.ECHO.THE.LIST.HAS.LOST", "END AREA",
               "END MESSAGE SECTION", "; a tail line that is long enough to need memory"})}},
      "-aAREAS.BBS -bBBS.CTL"};
}

struct SweepCase {
  RunScenario (*scenario)();
  const Blocks* blocks;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.scenario().name << ", " << c.blocks->name;
}

std::vector<SweepCase> Cases() {
  std::vector<SweepCase> cases;
  for (const Blocks& blocks : kBlockSettings) {
    for (RunScenario (*scenario)() :
         {TypicalRun, TypicalRunOverOldOutput, EmptyAreaList, ControlFileEndsEarly, LongWordsRun}) {
      cases.push_back({scenario, &blocks});
    }
  }
  return cases;
}

class AllocationSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweepTest, EveryAllocationFailingEndsWithItsCodeAndAWholeReport) {
  const RunScenario scenario = GetParam().scenario();
  const Blocks& blocks = *GetParam().blocks;
  SweepEveryAllocation(
      scenario, [&](const AllocationFault& fault) { return RunInMemory(scenario, blocks, fault); });
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocationSweepTest, ::testing::ValuesIn(Cases()));

// The POSIX host allocates while it gathers its facts and resolves paths; a
// lack of memory there must become the same codes, with no handle left open.
TEST(RealFileAllocationSweepTest, EveryAllocationFailingEndsWithItsCodeAndAWholeReport) {
  ScopedTempDir directory;
  const fs::path real = fs::canonical(directory.path());
  for (RunScenario (*scenario)() : {TypicalRunOverOldOutput, LongWordsRun}) {
    SCOPED_TRACE(scenario().name);
    SweepEveryAllocation(scenario(), [&](const AllocationFault& fault) {
      return RunOnRealFiles(scenario(), kBlockSettings[1], real, fault);
    });
  }
}

// An area list of `count` areas, the first `nodes` long, and a control file
// that carries the first area.
RunScenario ManyAreas(int count, std::size_t nodes) {
  std::string areaList = "Origin line\r\n";
  for (int number = 1; number <= count; ++number) {
    std::string tag = "TAG." + std::to_string(number);
    std::string nodeList = "1:2/" + std::to_string(number);
    if (number == 1) {
      nodeList.clear();
      while (nodeList.size() + 6 <= nodes) nodeList += "1:2/3 ";
      nodeList.resize(nodes, '4');
    }
    areaList += "C:\\MAIL\\A" + std::to_string(number) + " " + tag + " " + nodeList + "\r\n";
  }
  return {"many areas",
          {{"C:\\AREAS.BBS", areaList},
           {"C:\\BBS.CTL", Lines({"MESSAGE AREAS", "AREA 1 One", "\tECHOMAIL TAG.1", "\tSCAN 1:1/1",
                                  "END AREA", "END MESSAGE SECTION"})}},
          "-aAREAS.BBS -bBBS.CTL"};
}

std::string FirstLines(const std::string& text, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

// Each kind of data picked out by the size of its memory, which nothing else
// of the run has: the table, a file's block and the tag index are data (7),
// a line, an entry's words and the scan lines made from them are text (14).
TEST(AllocationKindTest, EachKindOfDataRunsOutWithItsCode) {
  constexpr std::size_t kLongNodes = 29999;
  struct Case {
    const char* name;
    RunScenario scenario;
    Blocks blocks;
    std::size_t minimumBytes;
    std::size_t maximumBytes;
    int code;
    std::size_t consoleLinesBefore;  ///< Of the good run: 4 the banner, 5 with the count.
  };
  const Case kCases[] = {
      {"the area list's block", TypicalRun(), {"", 300000, 512}, 300000, 300000, 7, 4},
      {"the new control file's block", TypicalRun(), {"", 512, 400000}, 400000, 400000, 7, 5},
      {"the area table",
       ManyAreas(3000, 10),
       {"", 512, 512},
       3000 * sizeof(AreaEntry),
       3000 * sizeof(AreaEntry),
       7,
       4},
      // Two slots per area, rounded up to a power of two, of a dozen bytes.
      {"the tag index", ManyAreas(3000, 10), {"", 512, 512}, 8192 * 8, 8192 * 16, 7, 5},
      {"a line of the area list", ManyAreas(2, kLongNodes), {"", 512, 512}, 20000, 40000, 14, 4},
      // The line's storage is kept for the second pass; the nodes are new.
      {"an entry's nodes",
       ManyAreas(2, kLongNodes),
       {"", 512, 512},
       kLongNodes + 1,
       kLongNodes + 64,
       14,
       5},
      {"the scan lines",
       ManyAreas(2, kLongNodes),
       {"", 512, 512},
       2 * kLongNodes,
       2 * kLongNodes + 64,
       14,
       5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const AllocationRun good = RunInMemory(c.scenario, c.blocks, {});
    ASSERT_EQ(exit_status::kSuccess, good.status) << good.console;
    AllocationFault fault;
    fault.nth = 1;
    fault.minimumBytes = c.minimumBytes;
    fault.maximumBytes = c.maximumBytes;
    AllocationRun got = RunInMemory(c.scenario, c.blocks, fault);
    EXPECT_EQ(1u, got.failed);
    EXPECT_EQ(c.code, got.status);
    EXPECT_EQ(FirstLines(good.console, c.consoleLinesBefore) +
                  TrapLine(static_cast<std::int16_t>(c.code)),
              got.console);
    EXPECT_EQ("", Mismatch(c.scenario, good, got));
  }
}

TEST(PosixHostAllocationTest, BuildingTheHostTakesNoMemory) {
  char program[] = "tagmix";
  char areaList[] = "-aAREAS.BBS";
  char* argv[] = {program, areaList, nullptr};
  AllocationFaults faults;
  { PosixHost host(2, argv); }
  EXPECT_EQ(0u, faults.counted());
}

}  // namespace
}  // namespace tagmix::test
