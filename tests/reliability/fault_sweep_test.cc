// Every host operation of a few whole runs, failed in turn with every fault
// it can meet: the run must end through the trap with the right line and
// code, leave its inputs alone, keep "$BBS$.CTL" as far as it got, and leave
// no handle open.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "run/run.h"
#include "support/failure_oracle.h"
#include "support/run_scenarios.h"
#include "support/traced_host.h"

namespace tagmix::testing {
namespace {

// Mismatches listed per sweep before it gives up; one is enough to act on.
constexpr int kMismatchesShown = 8;

struct RunSetting {
  const char* name = "default blocks";
  std::size_t readBlock = 64 * 1024;
  std::size_t writeBlock = 64 * 1024;
  std::size_t readChunk = 0;  // the most a host read delivers; 0 for no cap
  bool display = false;
  bool standardInputIsConsole = false;
};

// Short host reads under whole blocks, and small blocks, make every file
// cost many operations, so that a failure lands between any two lines, across
// a CR LF pair, and in a block written out in the middle of the run.
const RunSetting kBlockSettings[] = {
    {"default blocks, host reads of 7 bytes", 64 * 1024, 64 * 1024, 7},
    {"blocks of 5 bytes read and 16 written", 5, 16, 0},
};

struct RunResult {
  int status = -1;
  std::string console;
  std::string consoleEvents;
  std::optional<std::string> output;
  std::map<std::string, std::string> files;
  std::vector<TracedOperation> trace;
  std::size_t openHandles = 0;
  int faultsFired = 0;
  int keyWaits = 0;
  std::string thrown;  // what escaped the run, if anything did
};

struct Injection {
  int call = 0;  // 1-based; 0 for none
  Fault fault = Fault::kNone;
  std::optional<std::size_t> capacity;  // bytes free on drive C for the output
  // When set, `call` counts only operations of this kind, and the fault
  // stays for every later one of them.
  std::optional<HostOp> fromThenOn;
};

Injection AtCall(std::size_t call, Fault fault) {
  Injection injection;
  injection.call = static_cast<int>(call);
  injection.fault = fault;
  return injection;
}

Injection FromThenOn(HostOp op, int nth, Fault fault) {
  Injection injection;
  injection.call = nth;
  injection.fault = fault;
  injection.fromThenOn = op;
  return injection;
}

Injection WithRoom(std::size_t bytes) {
  Injection injection;
  injection.capacity = bytes;
  return injection;
}

std::size_t BytesOf(const std::map<std::string, std::string>& files) {
  std::size_t total = 0;
  for (const auto& [path, bytes] : files) total += bytes.size();
  return total;
}

RunResult RunWith(const RunScenario& scenario, const RunSetting& setting,
                  const Injection& injection = {}) {
  TracedHost host(kOutputPath, /*watchContents=*/injection.call == 0 && !injection.capacity);
  Install(host, scenario);
  host.SetReadChunk(setting.readChunk);
  host.SetDisplay(setting.display);
  host.SetStandardInputIsConsole(setting.standardInputIsConsole);
  if (injection.fromThenOn) {
    host.FailOn(*injection.fromThenOn, injection.call, injection.fault, FaultMode::kPersistent);
  } else if (injection.call != 0) {
    host.FailAtCall(injection.call, injection.fault);
  }
  if (injection.capacity) host.SetCapacity('C', BytesOf(scenario.files) + *injection.capacity);
  RunResult result;
  try {
    result.status = RunTagmix(host, setting.readBlock, setting.writeBlock);
  } catch (const std::exception& escaped) {
    result.thrown = escaped.what();
  }
  result.console = host.console();
  result.consoleEvents = host.consoleEvents();
  result.output = host.FileContents(kOutputPath);
  result.files = host.AllFiles();
  result.trace = host.trace();
  result.openHandles = host.openHandleCount();
  result.faultsFired = host.faultsFired();
  result.keyWaits = host.keyWaits();
  return result;
}

std::map<std::string, std::string> WithoutOutput(std::map<std::string, std::string> files) {
  files.erase(TracedHost::Canonical(kOutputPath));
  return files;
}

FileRole RoleOf(const TracedOperation& operation) {
  return operation.path == TracedHost::Canonical(kOutputPath) ? FileRole::kOutput
                                                              : FileRole::kInput;
}

bool IsOutputOpen(const TracedOperation& operation) {
  return RoleOf(operation) == FileRole::kOutput &&
         (operation.op == HostOp::kOpenForWriting || operation.op == HostOp::kCreateNewFile ||
          operation.op == HostOp::kTruncate);
}

bool IsPrefix(std::string_view prefix, std::string_view of) {
  return prefix.size() <= of.size() && of.substr(0, prefix.size()) == prefix;
}

// What a good run tells about the moment of each of its operations.
class Reference {
 public:
  Reference(const RunScenario& scenario, const RunSetting& setting)
      : scenario_(scenario), setting_(setting), good_(RunWith(scenario, setting)) {
    for (std::size_t i = 0; i < good_.trace.size(); ++i) {
      const TracedOperation& at = good_.trace[i];
      if (RoleOf(at) == FileRole::kOutput && !firstOutputOperation_) firstOutputOperation_ = i;
      if (firstOutputOperation_ && at.op == HostOp::kRead && at.transferred != 0)
        lastInputData_ = i;
    }
  }

  const RunResult& good() const { return good_; }
  const RunScenario& scenario() const { return scenario_; }
  const RunSetting& setting() const { return setting_; }

  // A run that had failed by its trap already is ending when its console
  // holds everything it will ever print.
  bool IsWhileEnding(std::size_t index) const {
    return good_.status != exit_status::kSuccess &&
           good_.trace[index].consoleBefore == good_.console.size();
  }

  /// Describes how a run whose operation `index` failed with `code` differs
  /// from what it must be; empty when it does not. `exactOutput` replaces
  /// the output the rules expect, for the capacity sweep.
  std::string Mismatch(const RunResult& got, std::size_t index, std::int16_t code,
                       const std::optional<std::string>& exactOutput = std::nullopt) const {
    std::ostringstream why;
    if (!got.thrown.empty()) why << "the run threw: " << got.thrown << "; ";
    if (got.status != code) why << "status " << got.status << ", want " << code << "; ";
    std::string consoleWhy = ConsoleMismatch(got.console, index, code);
    if (!consoleWhy.empty()) why << consoleWhy << "; ";
    if (WithoutOutput(got.files) != WithoutOutput(good_.files)) {
      why << "a file other than the output changed; ";
    }
    std::string outputWhy =
        exactOutput ? ExactOutputMismatch(got.output, exactOutput) : OutputMismatch(got, index);
    if (!outputWhy.empty()) why << outputWhy << "; ";
    if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
    return why.str();
  }

  /// As Mismatch, for a fault that stays once it has come: the first
  /// failure is reported as always, and a failure while the run ends may
  /// follow it in the general report, whose code is then the status. The
  /// output is only known to be a prefix.
  std::string MismatchFromThenOn(const RunResult& got, std::size_t index, std::int16_t code) const {
    std::ostringstream why;
    if (!got.thrown.empty()) why << "the run threw: " << got.thrown << "; ";
    std::string consoleWhy = ConsoleMismatchFromThenOn(got, index, code);
    if (!consoleWhy.empty()) why << consoleWhy << "; ";
    if (WithoutOutput(got.files) != WithoutOutput(good_.files)) {
      why << "a file other than the output changed; ";
    }
    const TracedOperation& at = good_.trace[index];
    if (!firstOutputOperation_ || index < *firstOutputOperation_ || IsOutputOpen(at)) {
      std::string outputWhy = ExactOutputMismatch(got.output, OutputBefore());
      if (!outputWhy.empty()) why << outputWhy << "; ";
    } else if (!got.output || !good_.output || !IsPrefix(*got.output, *good_.output)) {
      why << "output " << ::testing::PrintToString(got.output) << " is not a prefix; ";
    }
    if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
    return why.str();
  }

 private:
  std::optional<std::string> OutputBefore() const {
    auto old = scenario_.files.find(kOutputPath);
    if (old == scenario_.files.end()) return std::nullopt;
    return old->second;
  }

  std::string ConsoleMismatchFromThenOn(const RunResult& got, std::size_t index,
                                        std::int16_t code) const {
    std::string before =
        IsWhileEnding(index)
            ? good_.console
            : good_.console.substr(0, good_.trace[index].consoleBefore) + TrapLine(code);
    if (IsWhileEnding(index) || got.console != before) {
      // The failure went to the general report, as the first one while
      // ending or as a second one after the trap's line.
      std::int16_t reported = IsWhileEnding(index) ? code : static_cast<std::int16_t>(got.status);
      std::string why;
      if (!IsGeneralReport(got.console, before, reported, why)) {
        return why + ", console " + ::testing::PrintToString(got.console);
      }
      if (got.status != reported) return "status " + std::to_string(got.status);
      return "";
    }
    if (got.status != code) return "status " + std::to_string(got.status);
    return "";
  }

  std::string ConsoleMismatch(const std::string& console, std::size_t index,
                              std::int16_t code) const {
    if (IsWhileEnding(index)) {
      std::string why;
      if (IsGeneralReport(console, good_.console, code, why)) return "";
      return why + ", console " + ::testing::PrintToString(console);
    }
    std::string want = good_.console.substr(0, good_.trace[index].consoleBefore) + TrapLine(code);
    if (console == want) return "";
    return "console " + ::testing::PrintToString(console) + ", want " +
           ::testing::PrintToString(want);
  }

  static std::string ExactOutputMismatch(const std::optional<std::string>& got,
                                         const std::optional<std::string>& want) {
    if (got == want) return "";
    return "output " + ::testing::PrintToString(got) + ", want " + ::testing::PrintToString(want);
  }

  std::string OutputMismatch(const RunResult& got, std::size_t index) const {
    const TracedOperation& at = good_.trace[index];
    std::optional<std::string> before = OutputBefore();
    // A failure before the output is opened, or while it is, leaves it as
    // it was: not there, or the old file untouched.
    if (!firstOutputOperation_ || index < *firstOutputOperation_ || IsOutputOpen(at)) {
      return ExactOutputMismatch(got.output, before);
    }
    // A failing write loses only its own bytes, a failing close nothing.
    if (RoleOf(at) == FileRole::kOutput) return ExactOutputMismatch(got.output, at.watchedBefore);
    // After the last input byte was read, everything was written already.
    if (!lastInputData_ || index > *lastInputData_) {
      return ExactOutputMismatch(got.output, good_.output);
    }
    if (!got.output || !good_.output || !IsPrefix(*got.output, *good_.output)) {
      return "output " + ::testing::PrintToString(got.output) + " is not a prefix of " +
             ::testing::PrintToString(good_.output);
    }
    std::size_t reached = at.watchedBefore && IsPrefix(*at.watchedBefore, *good_.output)
                              ? at.watchedBefore->size()
                              : 0;
    if (got.output->size() < reached) return "output lost bytes the host had already taken";
    return "";
  }

  RunScenario scenario_;
  RunSetting setting_;
  RunResult good_;
  std::optional<std::size_t> firstOutputOperation_;
  std::optional<std::size_t> lastInputData_;
};

std::string Describe(const Reference& reference, std::size_t index, const std::string& fault) {
  const TracedOperation& at = reference.good().trace[index];
  std::ostringstream out;
  out << reference.scenario().name << ", " << reference.setting().name << ": operation "
      << index + 1 << " (" << HostOpName(at.op) << " " << at.path << ") " << fault << ": ";
  return out.str();
}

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

TEST_P(FaultSweepTest, EveryOperationFailingWithEveryFaultEndsThroughTheTrap) {
  const RunScenario scenario = GetParam().scenario();
  const RunSetting& setting = *GetParam().setting;
  Reference reference(scenario, setting);
  const RunResult& good = reference.good();
  ASSERT_TRUE(good.thrown.empty()) << good.thrown;
  ASSERT_FALSE(good.trace.empty());
  int mismatches = 0;
  for (std::size_t index = 0; index < good.trace.size() && mismatches < kMismatchesShown; ++index) {
    const TracedOperation& at = good.trace[index];
    std::vector<Fault> faults = FaultsOperationCanMeet(at.op);
    ASSERT_FALSE(faults.empty()) << HostOpName(at.op);
    for (Fault fault : faults) {
      RunResult got = RunWith(scenario, setting, AtCall(index + 1, fault));
      std::string why;
      if (got.faultsFired != 1 || got.trace.size() <= index || got.trace[index].op != at.op) {
        why = "the fault did not fire on the same operation as in the good run; ";
      } else {
        why = reference.Mismatch(got, index, ExpectedCode(at.op, RoleOf(at), fault));
      }
      if (!why.empty() && ++mismatches <= kMismatchesShown) {
        ADD_FAILURE() << Describe(reference, index, std::string(FaultName(fault))) << why;
      }
    }
  }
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
          reference.MismatchFromThenOn(got, index, ExpectedCode(at.op, RoleOf(at), fault));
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

// The index of the write of the good run that took the output past `room`
// bytes, or the trace's size when none did.
std::size_t WritePassing(const RunResult& good, std::size_t room) {
  std::size_t index = 0;
  for (; index < good.trace.size(); ++index) {
    const TracedOperation& at = good.trace[index];
    if (at.op == HostOp::kWrite && RoleOf(at) == FileRole::kOutput &&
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
  const std::string kPrompt = "\r\nHit any key to return to system\r\n";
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
                                          RoleOf(good.trace[write]) == FileRole::kOutput)) {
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
}  // namespace tagmix::testing
