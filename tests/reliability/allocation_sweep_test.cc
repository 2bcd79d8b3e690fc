// Every allocation of a few whole runs, failed in turn, once and from then on:
// the run must end with 7 or 14 through the trap (or, before the trap exists,
// with the start-up check's "Out of memory"), print its report whole after
// whole lines of what the good run printed, have each failure raised as its
// code where it happened (none escapes, none is left to the run's backstop),
// leave its inputs alone, keep "$BBS$.CTL" absent, untouched or a prefix of
// the good output, and leave no handle open. Failing from then on, the trap
// and the end of the run find no memory at all, so they must take none.

#include "support/allocation_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "arealist/area_table.h"
#include "base/run_error.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "run/run.h"
#include "support/banner.h"
#include "support/failure_oracle.h"
#include "support/run_scenarios.h"
#include "support/text_lines.h"

namespace tagmix::test {
namespace {

struct SweepCase {
  RunScenario (*scenario)();
  const BlockSizes* blocks;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.scenario().name << ", " << c.blocks->name;
}

std::vector<SweepCase> Cases() {
  std::vector<SweepCase> cases;
  for (const BlockSizes& blocks : kSweepBlockSizes) {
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
  const BlockSizes& blocks = *GetParam().blocks;
  SweepEveryAllocation(scenario, [&](const AllocationFault& fault) {
    return RunWithAllocationFault(scenario, blocks, fault);
  });
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocationSweepTest, ::testing::ValuesIn(Cases()));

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
  for (std::size_t i = 0; i < lines; ++i) {
    end = text.find(kConsoleLineEnd, end) + kConsoleLineEnd.size();
  }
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
    BlockSizes blocks;
    std::size_t minimumBytes;
    std::size_t maximumBytes;
    int code;
    std::size_t consoleLinesBefore;  ///< Of the good run: 4 the banner, 5 with the count.
  };
  const Case kCases[] = {
      // A block may come with a little room of the reader's or writer's own.
      {"the area list's block", TypicalRun(), {"", 300000, 512}, 300000, 304096, 7, 4},
      {"the new control file's block", TypicalRun(), {"", 512, 400000}, 400000, 404096, 7, 5},
      {"the area table",
       ManyAreas(3000, 10),
       {"", 512, 512},
       3000 * sizeof(AreaEntry),
       3000 * sizeof(AreaEntry),
       7,
       4},
      // Two slots per area, rounded up to a power of two, of a dozen bytes.
      {"the tag index",
       ManyAreas(3000, 10),
       {"", 512, 512},
       std::size_t{8192} * 8,
       std::size_t{8192} * 16,
       7,
       5},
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
    const AllocationRun good = RunWithAllocationFault(c.scenario, c.blocks, {});
    ASSERT_EQ(exit_status::kSuccess, good.status) << good.console;
    AllocationFault fault;
    fault.nth = 1;
    fault.minimumBytes = c.minimumBytes;
    fault.maximumBytes = c.maximumBytes;
    AllocationRun got = RunWithAllocationFault(c.scenario, c.blocks, fault);
    EXPECT_EQ(1u, got.failed);
    EXPECT_EQ(c.code, got.status);
    EXPECT_EQ(FirstLines(good.console, c.consoleLinesBefore) +
                  TrapLine(static_cast<std::int16_t>(c.code)),
              got.console);
    EXPECT_EQ("", AllocationMismatch(c.scenario, good, got));
  }
}

// An optimiser may leave out an allocation whose memory is never used; these
// are kept where it cannot see them go unused.
void* volatile allocationSink = nullptr;

template <typename T>
T* Kept(T* memory) {
  allocationSink = memory;
  return memory;
}

// A lack of memory where no WithMemory gives it its code still ends the run
// through the trap, with 7 and the trap's one line, not by std::terminate;
// and the sweep's check finds it, since such a place may be owed 14. The
// place here is a host call that takes memory of a size nothing else takes.
TEST(AllocationBackstopTest, ALackOfMemoryThatNoWrapperTakesEndsThroughTheTrapWith7) {
  constexpr std::size_t kUncoveredBytes = 54321;
  const RunScenario scenario = TypicalRun();
  const AllocationRun good = RunWithAllocationFault(scenario, kSweepBlockSizes[0], {});
  MemoryHost disk;
  Install(disk, scenario);
  FaultInjectingHost host(disk);
  host.WatchCalls([](const HostCall& call) {
    if (call.op == HostOp::kOpenForReading) {
      std::unique_ptr<char[]> uncovered(Kept(new char[kUncoveredBytes]));
    }
  });
  AllocationFault fault;
  fault.nth = 1;
  fault.minimumBytes = kUncoveredBytes;
  fault.maximumBytes = kUncoveredBytes;
  AllocationRun got;
  RunArmed(fault, got, [&] { return RunTagmix(host); });
  got.console = disk.console();
  got.output = disk.FileContents(kOutputPath);
  for (const auto& [path, bytes] : scenario.files) {
    if (path != kOutputPath) got.inputs[path] = disk.FileContents(path).value_or("(gone)");
  }
  got.openHandles = disk.openHandleCount();

  EXPECT_EQ(CodeNumber(code::kOutOfMemory), got.status);
  EXPECT_EQ(kBanner + TrapLine(CodeNumber(code::kOutOfMemory)), got.console);
  EXPECT_EQ(1u, got.failed);
  EXPECT_EQ(1u, got.swallowed);
  EXPECT_EQ(std::nullopt, got.output);
  EXPECT_EQ(0u, got.openHandles);
  EXPECT_EQ("the run's backstop took a lack of memory that no WithMemory gave its code; ",
            AllocationMismatch(scenario, good, got));
}

// The sweep's own tool: the chosen allocation fails as on an exhausted heap,
// the new handler first, for every form of operator new, and only that one.
TEST(AllocationFaultsTest, FailsTheChosenAllocationAsAnExhaustedHeapDoes) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  static int handlerCalls = 0;
  handlerCalls = 0;
  std::new_handler previous = std::set_new_handler([] {
    ++handlerCalls;
    std::set_new_handler(nullptr);
  });
  AllocationFault third;
  third.nth = 3;
  std::size_t counted = 0;
  std::size_t failed = 0;
  bool thrown = false;
  bool aligned = false;
  {
    AllocationFaults faults(third);
    std::unique_ptr<int> one(Kept(new int(1)));
    std::unique_ptr<Wide> wide(Kept(new Wide));
    aligned = reinterpret_cast<std::uintptr_t>(wide.get()) % alignof(Wide) == 0;
    try {
      std::unique_ptr<int> lost(Kept(new int(3)));
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    delete Kept(new (std::nothrow) int(4));
    counted = faults.counted();
    failed = faults.failed();
  }
  AllocationFault first;
  first.nth = 1;
  std::unique_ptr<int> refused;
  {
    AllocationFaults faults(first);
    refused.reset(Kept(new (std::nothrow) int(5)));
  }
  std::set_new_handler(previous);
  EXPECT_TRUE(aligned);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(1, handlerCalls);
  EXPECT_EQ(nullptr, refused);
  EXPECT_EQ(4u, counted);
  EXPECT_EQ(1u, failed);
}

}  // namespace
}  // namespace tagmix::test
