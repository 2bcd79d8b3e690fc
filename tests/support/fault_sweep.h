#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/fault_injecting_host.h"
#include "support/failure_oracle.h"
#include "support/run_scenarios.h"

namespace tagmix::test {

/// The settings of the runs of one sweep.
struct RunSetting {
  const char* name = "default blocks";
  std::size_t readBlock = std::size_t{64} * 1024;
  std::size_t writeBlock = std::size_t{64} * 1024;
  std::size_t readChunk = 0;  ///< The most a host read delivers; 0 for no cap.
  bool display = false;
  bool standardInputIsConsole = false;
};

/// One counted host operation of a run, with what a fault sweep needs to know
/// about the moment it happened.
struct TracedOperation : HostCall {
  /// Whether it worked on the output or on another file (an input, a device).
  FileRole role = FileRole::kInput;
  /// What the output held before the operation began; none when absent or
  /// not watched.
  std::optional<std::string> watchedBefore;
};

/// What one whole run left behind.
struct RunResult {
  int status = -1;
  std::string console;
  std::string consoleEvents;
  std::optional<std::string> output;
  /// Every file of the run's drive or directory, the output included.
  std::map<std::string, std::string> files;
  std::vector<TracedOperation> trace;
  std::size_t openHandles = 0;
  int faultsFired = 0;
  int keyWaits = 0;
  std::string thrown;  ///< What escaped the run, if anything did.
};

/// The fault a run of a sweep meets.
struct Injection {
  int call = 0;  ///< 1-based; 0 for none.
  Fault fault = Fault::kNone;
  /// Bytes free on drive C for the output (in memory only).
  std::optional<std::size_t> capacity;
  /// When set, `call` counts only operations of this kind, and the fault
  /// stays for every later one of them.
  std::optional<HostOp> fromThenOn;
};

/// The kth counted operation of any kind fails once.
Injection AtCall(std::size_t call, Fault fault);
/// The nth operation of the kind fails, and every later one of it.
Injection FromThenOn(HostOp op, int nth, Fault fault);
/// The disk has room for the inputs and `bytes` more.
Injection WithRoom(std::size_t bytes);

/// Runs the scenario on a fresh in-memory host behind a FaultInjectingHost.
/// The output's contents are watched only in a run without an injection,
/// the reference run: copying them at every operation is its cost, not that
/// of every run of a sweep.
RunResult RunWith(const RunScenario& scenario, const RunSetting& setting,
                  const Injection& injection = {});

/// Runs the scenario on real files: the scenario's files are written afresh
/// into `directory`, which is made the working directory for the run, and
/// the POSIX host's files go through a FaultInjectingHost; the console stays
/// in memory. A capacity cannot be injected here.
RunResult RunOnRealFiles(const RunScenario& scenario, const RunSetting& setting,
                         const std::filesystem::path& directory, const Injection& injection = {});

/// Runs one run of a sweep with the injection.
using SweepRunner = std::function<RunResult(const Injection&)>;

/// A good run of a scenario, and what it tells about the moment of each of
/// its operations: what a run whose operation failed must have done.
class Reference {
 public:
  /// The good run on the in-memory host.
  Reference(const RunScenario& scenario, const RunSetting& setting);
  /// The good run made by `runner`, which makes the reruns too.
  Reference(const RunScenario& scenario, const RunSetting& setting, SweepRunner runner);

  const RunResult& good() const { return good_; }
  const RunScenario& scenario() const { return scenario_; }
  const RunSetting& setting() const { return setting_; }
  /// Runs the scenario again, the same way as the good run, with the fault.
  RunResult Rerun(const Injection& injection) const { return runner_(injection); }

  /// A run that had failed by its trap already is ending when its console
  /// holds everything it will ever print.
  bool IsWhileEnding(std::size_t index) const;

  /// Describes how a run whose operation `index` failed with `code` differs
  /// from what it must be; empty when it does not. `exactOutput` replaces
  /// the output the rules expect, for the capacity sweep.
  std::string Mismatch(const RunResult& got, std::size_t index, std::int16_t code,
                       const std::optional<std::string>& exactOutput = std::nullopt) const;

  /// As Mismatch, for a fault that stays once it has come: the first
  /// failure is reported as always, and a failure while the run ends may
  /// follow it in the general report, whose code is then the status. The
  /// output is only known to be a prefix.
  std::string MismatchFromThenOn(const RunResult& got, std::size_t index, std::int16_t code) const;

 private:
  std::optional<std::string> OutputBefore() const;
  std::string ConsoleMismatchFromThenOn(const RunResult& got, std::size_t index,
                                        std::int16_t code) const;
  std::string ConsoleMismatch(const std::string& console, std::size_t index,
                              std::int16_t code) const;
  std::string OutputMismatch(const RunResult& got, std::size_t index) const;

  RunScenario scenario_;
  RunSetting setting_;
  SweepRunner runner_;
  RunResult good_;
  std::optional<std::size_t> firstOutputOperation_;
  std::optional<std::size_t> lastInputData_;
};

/// Whether the operation opens or cuts the output.
bool IsOutputOpen(const TracedOperation& operation);

/// Names the scenario, the setting, the operation and the fault, for a
/// failure message.
std::string Describe(const Reference& reference, std::size_t index, const std::string& fault);

}  // namespace tagmix::test
