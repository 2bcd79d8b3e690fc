// Every host operation of a few whole runs, failed in turn with every fault
// it can meet: the run must end through the trap with the right line and
// code, leave its inputs alone, keep "$BBS$.CTL" as far as it got, and leave
// no handle open.

#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "run/run.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/failure_oracle.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

// Mismatches listed per sweep before it gives up; one is enough to act on.
constexpr int kMismatchesShown = 8;

// Short host reads under whole blocks, and small blocks, make every file
// cost many operations, so that a failure lands between any two lines, across
// a CR LF pair, and in a block written out in the middle of the run.
const RunSetting kBlockSettings[] = {
    {"default blocks, host reads of 7 bytes", std::size_t{64} * 1024, std::size_t{64} * 1024, 7},
    {"blocks of 5 bytes read and 16 written", 5, 16, 0},
};

struct SweepCase {
  RunScenario (*scenario)();
  const RunSetting* setting;
};

// Test listings name the case instead of dumping its bytes.
void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.scenario().name << ", " << c.setting->name;
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  std::string name = std::string(info.param.scenario().name) + " " + info.param.setting->name;
  std::string out;
  bool upper = true;
  for (char c : name) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    out += upper ? AsciiCapital(c) : c;
    upper = false;
  }
  return out;
}

std::vector<SweepCase> Cases(std::initializer_list<RunScenario (*)()> scenarios) {
  std::vector<SweepCase> cases;
  for (const RunSetting& setting : kBlockSettings) {
    for (RunScenario (*scenario)() : scenarios) cases.push_back({scenario, &setting});
  }
  return cases;
}

class FaultSweepTest : public ::testing::TestWithParam<SweepCase> {};
class CapacitySweepTest : public ::testing::TestWithParam<SweepCase> {};

// Fails each operation of the good run in turn with every fault it can meet.
void SweepEveryOperation(const Reference& reference) {
  const RunResult& good = reference.good();
  ASSERT_TRUE(good.thrown.empty()) << good.thrown;
  ASSERT_FALSE(good.trace.empty());
  int mismatches = 0;
  for (std::size_t index = 0; index < good.trace.size() && mismatches < kMismatchesShown; ++index) {
    const TracedOperation& at = good.trace[index];
    std::vector<Fault> faults = FaultsOperationCanMeet(at.op);
    ASSERT_FALSE(faults.empty()) << HostOpName(at.op);
    for (Fault fault : faults) {
      RunResult got = reference.Rerun(AtCall(index + 1, fault));
      std::string why;
      if (got.faultsFired != 1 || got.trace.size() <= index || got.trace[index].op != at.op) {
        why = "the fault did not fire on the same operation as in the good run; ";
      } else {
        why = reference.Mismatch(got, index, ExpectedCode(at.op, at.role, fault));
      }
      if (!why.empty() && ++mismatches <= kMismatchesShown) {
        ADD_FAILURE() << Describe(reference, index, std::string(FaultName(fault))) << why;
      }
    }
  }
}

TEST_P(FaultSweepTest, EveryOperationFailingWithEveryFaultEndsThroughTheTrap) {
  SweepEveryOperation(Reference(GetParam().scenario(), *GetParam().setting));
}

// The same with the fault staying for every later operation of its kind:
// the end of the run meets it again while it closes what is open.
TEST_P(FaultSweepTest, AFaultThatStaysStillEndsTheRunCleanly) {
  const RunScenario scenario = GetParam().scenario();
  const RunSetting& setting = *GetParam().setting;
  Reference reference(scenario, setting);
  const RunResult& good = reference.good();
  ASSERT_FALSE(good.trace.empty());
  std::map<HostOp, int> callsOfKind;
  int mismatches = 0;
  for (std::size_t index = 0; index < good.trace.size() && mismatches < kMismatchesShown; ++index) {
    const TracedOperation& at = good.trace[index];
    int nth = ++callsOfKind[at.op];
    for (Fault fault : FaultsOperationCanMeet(at.op)) {
      // The refusals, and two critical errors for the rest of the kind.
      if (IsCriticalFault(fault) && fault != Fault::kNotReady && fault != Fault::kHardwareError) {
        continue;
      }
      RunResult got = RunWith(scenario, setting, FromThenOn(at.op, nth, fault));
      std::string why =
          reference.MismatchFromThenOn(got, index, ExpectedCode(at.op, at.role, fault));
      if (!why.empty() && ++mismatches <= kMismatchesShown) {
        ADD_FAILURE() << Describe(reference, index, std::string(FaultName(fault)) + " from then on")
                      << why;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweepTest,
                         ::testing::ValuesIn(Cases({TypicalRun, TypicalRunOverOldOutput,
                                                    EmptyAreaList, ControlFileEndsEarly})),
                         CaseName);

// The same sweep on real files: the system's host under the fault layer, in a
// scratch directory, over an old output so that the output is opened, cut and
// rewritten on a real disk. The blocks are small enough that output blocks
// reach the disk in the middle of the run.
TEST(RealFileFaultSweepTest, EveryOperationFailingWithEveryFaultEndsThroughTheTrap) {
  ScopedTempDir directory;
  const RunScenario scenario = TypicalRunOverOldOutput();
  const RunSetting setting{"real files, blocks of 64 bytes read and 128 written", 64, 128, 0};
  Reference reference(scenario, setting, [&](const Injection& injection) {
    return RunOnRealFiles(scenario, setting, directory.path(), injection);
  });
  // The same good run as in memory, so the sweep measures against the same.
  RunResult inMemory = RunWith(scenario, setting);
  ASSERT_EQ(inMemory.status, reference.good().status);
  ASSERT_EQ(inMemory.console, reference.good().console);
  ASSERT_EQ(inMemory.output, reference.good().output);
  ASSERT_EQ(inMemory.trace.size(), reference.good().trace.size());
  SweepEveryOperation(reference);
}

// The index of the write of the good run that took the output past `room`
// bytes, or the trace's size when none did.
std::size_t WritePassing(const RunResult& good, std::size_t room) {
  std::size_t index = 0;
  for (; index < good.trace.size(); ++index) {
    const TracedOperation& at = good.trace[index];
    if (at.op == HostOp::kWrite && at.role == FileRole::kOutput &&
        at.watchedBefore.value_or("").size() + at.transferred > room) {
      break;
    }
  }
  return index;
}

TEST_P(CapacitySweepTest, EveryDiskCapacityKeepsWhatFitAndReportsDiskFull) {
  const RunScenario scenario = GetParam().scenario();
  const RunSetting& setting = *GetParam().setting;
  Reference reference(scenario, setting);
  const RunResult& good = reference.good();
  ASSERT_TRUE(good.output.has_value());
  int mismatches = 0;
  for (std::size_t room = 0; room <= good.output->size() && mismatches < kMismatchesShown; ++room) {
    RunResult got = RunWith(scenario, setting, WithRoom(room));
    std::string why;
    if (room == good.output->size()) {
      bool same = got.status == good.status && got.console == good.console &&
                  got.output == good.output && got.openHandles == 0;
      if (!same) why = "a disk with just enough room did not give the good run";
    } else if (std::size_t index = WritePassing(good, room); index == good.trace.size()) {
      why = "no write of the good run passes the room";
    } else {
      why = reference.Mismatch(got, index, 61, good.output->substr(0, room));
    }
    if (!why.empty() && ++mismatches <= kMismatchesShown) {
      ADD_FAILURE() << "room for " << room << " bytes: " << why;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CapacitySweepTest,
                         ::testing::ValuesIn(Cases({TypicalRun, ControlFileEndsEarly})), CaseName);

// A full disk while the end of the run writes out the output, after a control
// file that ended too early: the trap's line, the general report, and the key
// prompt only when both standard input and standard output are the console.
TEST(FailureWhileEndingTest, PromptsForAKeyOnlyOnAnInteractiveConsole) {
  struct Case {
    const char* name;
    bool display;
    bool standardInputIsConsole;
    bool prompts;
  };
  const Case kCases[] = {
      {"both redirected", false, false, false},
      {"output redirected", false, true, false},
      {"input redirected", true, false, false},
      {"both the console", true, true, true},
  };
  const std::string kPrompt = OnConsole("\n") + std::string(kKeyPrompt) + OnConsole("\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunSetting setting;
    setting.display = c.display;
    setting.standardInputIsConsole = c.standardInputIsConsole;
    Reference reference(ControlFileEndsEarly(), setting);
    const RunResult& good = reference.good();
    ASSERT_EQ(62, good.status);
    std::size_t write = 0;
    while (write < good.trace.size() && !(good.trace[write].op == HostOp::kWrite &&
                                          good.trace[write].role == FileRole::kOutput)) {
      ++write;
    }
    ASSERT_LT(write, good.trace.size()) << "the end of the run wrote nothing out";
    ASSERT_TRUE(reference.IsWhileEnding(write));

    RunResult got = RunWith(ControlFileEndsEarly(), setting, AtCall(write + 1, Fault::kDiskFull));
    EXPECT_EQ(61, got.status);
    std::string console = got.console;
    if (c.prompts) {
      ASSERT_TRUE(console.size() >= kPrompt.size() &&
                  console.substr(console.size() - kPrompt.size()) == kPrompt)
          << ::testing::PrintToString(console);
      console.resize(console.size() - kPrompt.size());
      // The typed-ahead keys go before the wait, and the last line end after it.
      std::size_t discard = got.consoleEvents.find('D');
      ASSERT_NE(std::string::npos, discard) << got.consoleEvents;
      EXPECT_EQ("DKW", got.consoleEvents.substr(discard));
    } else {
      EXPECT_EQ(std::string::npos, got.consoleEvents.find_first_not_of('W')) << got.consoleEvents;
    }
    std::string why;
    EXPECT_TRUE(IsGeneralReport(console, good.console, 61, why))
        << why << ": " << ::testing::PrintToString(got.console);
    EXPECT_EQ(c.prompts ? 1 : 0, got.keyWaits);
    EXPECT_EQ(got.output, good.trace[write].watchedBefore);
    EXPECT_EQ(0u, got.openHandles);
  }
}

}  // namespace
}  // namespace tagmix::test
