/*
 * Runs a scenario on a host that can be told to fail, logs each host operation, and judges a
 * failed run by comparing it with a good one. A Reference makes the good run first and keeps its
 * trace; entry i of that trace is the operation a rerun with AtCall(i + 1, fault) makes fail. The
 * mismatch methods then use the console length, role and output contents recorded at that entry to
 * work out what the failed run must have left behind. This rests on both runs doing the same up to
 * the fault.
 */
#include "support/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/ascii_case.h"
#include "host/memory_host.h"
#ifdef _WIN32
#include "host/windows_host.h"
#else
#include "host/posix_host.h"
#endif
#include "run/run.h"
#include "support/composed_host.h"
#include "support/scoped_temp_dir.h"
#include "support/scoped_working_directory.h"

namespace tagmix::test {

namespace {

namespace fs = std::filesystem;

// A run that makes more operations than this is taken for one that never
// ends, and is stopped.
constexpr std::size_t kOperationBudget = 100000;

// The form the trace gives paths in: capitals, "\" separators.
std::string Canonical(std::string path) {
  // Paths are compared as text, so both sides must go through here: "c:/a/x.ctl" and "C:\A\X.CTL"
  // become equal.
  for (char& c : path) {
    if (c == '/') c = '\\';
    c = AsciiCapital(c);
  }
  return path;
}

// The full DOS path of a real file: on POSIX the host's root is drive C:,
// on Windows the path names its drive itself.
std::string DosPath(const fs::path& hostPath) {
#ifdef _WIN32
  std::string path = hostPath.string();
#else
  std::string path = "C:" + hostPath.string();
#endif
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::size_t BytesOf(const std::map<std::string, std::string>& files) {
  std::size_t total = 0;
  for (const auto& [path, bytes] : files) total += bytes.size();
  return total;
}

// Equal strings count as a prefix, and so does an empty one, so an output that was opened but
// never filled passes.
bool IsPrefix(std::string_view prefix, std::string_view of) {
  return prefix.size() <= of.size() && of.substr(0, prefix.size()) == prefix;
}

// What the sweeps need of a run on top of the wrapper's log: the watched
// output before each operation, and a stop for a run that never ends.
class Tracer {
 public:
  Tracer(FaultInjectingHost& host, std::string outputPath,
         std::function<std::optional<std::string>()> watchOutput)
      : host_(host), outputPath_(Canonical(std::move(outputPath))) {
    // The callback holds `this`, so the Tracer must stay where it is and live until the run on the
    // host is over.
    host.WatchCalls([this, watch = std::move(watchOutput)](const HostCall&) {
      if (host_.calls().size() > kOperationBudget && !stopped_) {
        // Set before the throw so that the stop comes only once; operations made while the
        // exception unwinds go through.
        stopped_ = true;
        throw std::runtime_error("the run went on past its operation budget");
      }
      // Pushes an entry even when nothing is watched, which keeps entry i beside call i of the
      // host's log.
      watched_.push_back(watch ? watch() : std::nullopt);
    });
  }

  std::vector<TracedOperation> Trace() const {
    std::vector<TracedOperation> trace;
    for (std::size_t i = 0; i < host_.calls().size(); ++i) {
      TracedOperation traced{host_.calls()[i], FileRole::kInput, std::nullopt};
      traced.path = Canonical(traced.path);
      // Both paths are in canonical form here. Whatever is not the output, a device included, gets
      // the input role.
      traced.role = traced.path == outputPath_ ? FileRole::kOutput : FileRole::kInput;
      // The call that was stopped threw before its entry was pushed, so this list can be shorter
      // than the log.
      if (i < watched_.size()) traced.watchedBefore = watched_[i];
      trace.push_back(std::move(traced));
    }
    return trace;
  }

 private:
  FaultInjectingHost& host_;
  std::string outputPath_;
  std::vector<std::optional<std::string>> watched_;
  bool stopped_ = false;
};

void Inject(FaultInjectingHost& host, const Injection& injection) {
  // With fromThenOn set, `call` counts operations of that kind only; otherwise it counts all kinds
  // together, and 0 injects nothing.
  if (injection.fromThenOn) {
    host.FailOn(*injection.fromThenOn, injection.call, injection.fault, FaultMode::kPersistent);
  } else if (injection.call != 0) {
    host.FailAtCall(injection.call, injection.fault);
  }
}

bool WatchesOutput(const Injection& injection) {
  return injection.call == 0 && !injection.capacity;
}

// Runs the program on the host and keeps what escaped it.
void Run(Host& host, const RunSetting& setting, RunResult& result) {
  try {
    result.status = RunTagmix(host, setting.readBlock, setting.writeBlock);
  } catch (const std::exception& escaped) {
    // The status keeps its initial -1, and the caller still collects the console, files and
    // handles of the broken run.
    result.thrown = escaped.what();
  }
}

std::optional<std::string> ContentsIfThere(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadWholeFile(path);
}

}  // namespace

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

RunResult RunWith(const RunScenario& scenario, const RunSetting& setting,
                  const Injection& injection) {
  MemoryHost disk;
  FaultInjectingHost host(disk);
  Tracer tracer(host, kOutputPath, [&]() -> std::optional<std::string> {
    if (!WatchesOutput(injection)) return std::nullopt;
    return disk.FileContents(kOutputPath);
  });
  // The files go straight into the disk, past the wrapper, so they are not counted as operations
  // and no injected call can hit them.
  Install(disk, scenario);
  host.LimitReadsTo(setting.readChunk);
  disk.SetDisplay(setting.display);
  disk.SetStandardInputIsConsole(setting.standardInputIsConsole);
  Inject(host, injection);
  // The capacity covers the whole drive, so the scenario's own bytes are added: with 300 bytes of
  // files, WithRoom(10) sets 310.
  if (injection.capacity) disk.SetCapacity('C', BytesOf(scenario.files) + *injection.capacity);
  RunResult result;
  Run(host, setting, result);
  result.console = disk.console();
  result.consoleEvents = disk.consoleEvents();
  result.output = disk.FileContents(kOutputPath);
  result.files = disk.AllFiles();
  // The output is judged on its own through `output`. Left in this map, it would make a run that
  // stopped early look as if it had changed another file.
  result.files.erase(Canonical(kOutputPath));
  result.trace = tracer.Trace();
  result.openHandles = disk.openHandleCount();
  result.faultsFired = host.faultsFired();
  result.keyWaits = disk.keyWaits();
  return result;
}

RunResult RunOnRealFiles(const RunScenario& scenario, const RunSetting& setting,
                         const fs::path& directory, const Injection& injection) {
  EXPECT_FALSE(injection.capacity) << "a real disk has the room it has";
  // The Tracer knows the output by the text of its path, so links in the directory's name are
  // resolved first; another spelling of the same file would be traced as an input.
  const fs::path real = fs::canonical(directory);
  const fs::path output = real / "$BBS$.CTL";
  WriteScenarioFiles(scenario, real);
  ScopedWorkingDirectory workingDirectory(real);

  MemoryHost console;
  console.SetDisplay(setting.display);
  console.SetStandardInputIsConsole(setting.standardInputIsConsole);
#ifdef _WIN32
  WindowsHost files(std::vector<DriveVariable>{});
#else
  // argv needs writable characters and a closing null pointer. It carries no arguments, since the
  // command tail is set in the facts below.
  char programName[] = "tagmix";
  char* argv[] = {programName, nullptr};
  PosixHost files(1, argv);
#endif
  HostFacts facts = files.Facts();
  facts.commandTail = scenario.commandTail;
  ComposedHost composed(console, files, facts);
  FaultInjectingHost host(composed);
  Tracer tracer(host, DosPath(output), [&]() -> std::optional<std::string> {
    if (!WatchesOutput(injection)) return std::nullopt;
    // Reads the file past the host, so watching adds no operation to the log.
    return ContentsIfThere(output);
  });
  host.LimitReadsTo(setting.readChunk);
  Inject(host, injection);

  RunResult result;
  Run(host, setting, result);
  result.console = console.console();
  result.consoleEvents = console.consoleEvents();
  result.output = ContentsIfThere(output);
  for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
    // The iterator's paths start with `real`, just as `output` does, so comparing them directly
    // finds the output and leaves it out, as in RunWith.
    if (entry.path() != output) {
      result.files[Canonical(DosPath(entry.path()))] = ReadWholeFile(entry);
    }
  }
  result.trace = tracer.Trace();
  result.openHandles = host.openHandleCount();
  result.faultsFired = host.faultsFired();
  result.keyWaits = console.keyWaits();
  return result;
}

bool IsOutputOpen(const TracedOperation& operation) {
  return operation.role == FileRole::kOutput &&
         (operation.op == HostOp::kOpenForWriting || operation.op == HostOp::kCreateNewFile ||
          operation.op == HostOp::kTruncate);
}

// The lambda copies the scenario and the setting because runner_ keeps it for later reruns, when
// the caller's objects may be gone.
Reference::Reference(const RunScenario& scenario, const RunSetting& setting)
    : Reference(scenario, setting, [scenario, setting](const Injection& injection) {
        return RunWith(scenario, setting, injection);
      }) {}

// good_ is made by calling runner_, so runner_ must stay declared before it in the class: members
// are initialized in that order.
Reference::Reference(const RunScenario& scenario, const RunSetting& setting, SweepRunner runner)
    : scenario_(scenario), setting_(setting), runner_(std::move(runner)), good_(runner_({})) {
  // Finds the first operation on the output and the last read after it that delivered data. With
  // open input, open output, read 20 bytes, write, read 0 bytes, the indexes are 1 and 2; the
  // empty read at the end does not count.
  for (std::size_t i = 0; i < good_.trace.size(); ++i) {
    const TracedOperation& at = good_.trace[i];
    if (at.role == FileRole::kOutput && !firstOutputOperation_) firstOutputOperation_ = i;
    if (firstOutputOperation_ && at.op == HostOp::kRead && at.transferred != 0) lastInputData_ = i;
  }
}

// If the good run failed with a 34-byte console, an operation that began at console length 34 is
// in the ending, and one at 0 is not. A successful run has no such operations.
bool Reference::IsWhileEnding(std::size_t index) const {
  return good_.status != exit_status::kSuccess &&
         good_.trace[index].consoleBefore == good_.console.size();
}

namespace {

// A missing output and an empty one are different, and the printed values show which it was.
std::string ExactOutputMismatch(const std::optional<std::string>& got,
                                const std::optional<std::string>& want) {
  if (got == want) return "";
  return "output " + ::testing::PrintToString(got) + ", want " + ::testing::PrintToString(want);
}

}  // namespace

// Gathers every difference instead of stopping at the first, so one failure message shows the
// whole state of the run.
std::string Reference::Mismatch(const RunResult& got, std::size_t index, std::int16_t code,
                                const std::optional<std::string>& exactOutput) const {
  std::ostringstream why;
  if (!got.thrown.empty()) why << "the run threw: " << got.thrown << "; ";
  if (got.status != code) why << "status " << got.status << ", want " << code << "; ";
  std::string consoleWhy = ConsoleMismatch(got.console, index, code);
  if (!consoleWhy.empty()) why << consoleWhy << "; ";
  if (got.files != good_.files) {
    why << "a file other than the output changed; ";
  }
  std::string outputWhy =
      exactOutput ? ExactOutputMismatch(got.output, exactOutput) : OutputMismatch(got, index);
  if (!outputWhy.empty()) why << outputWhy << "; ";
  if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
  return why.str();
}

std::string Reference::MismatchFromThenOn(const RunResult& got, std::size_t index,
                                          std::int16_t code) const {
  std::ostringstream why;
  if (!got.thrown.empty()) why << "the run threw: " << got.thrown << "; ";
  // The status is checked in there too, because which status is right depends on what the console
  // shows.
  std::string consoleWhy = ConsoleMismatchFromThenOn(got, index, code);
  if (!consoleWhy.empty()) why << consoleWhy << "; ";
  if (got.files != good_.files) {
    why << "a file other than the output changed; ";
  }
  const TracedOperation& at = good_.trace[index];
  // Until the output has been opened, its old state must be intact. After that the lasting fault
  // may strike more than once, so how much arrived is not fixed and any prefix of the good output
  // will do.
  if (!firstOutputOperation_ || index < *firstOutputOperation_ || IsOutputOpen(at)) {
    std::string outputWhy = ExactOutputMismatch(got.output, OutputBefore());
    if (!outputWhy.empty()) why << outputWhy << "; ";
  } else if (!got.output || !good_.output || !IsPrefix(*got.output, *good_.output)) {
    why << "output " << ::testing::PrintToString(got.output) << " is not a prefix; ";
  }
  if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
  return why.str();
}

// Taken from the scenario and not from a trace, so it holds for in-memory and real files alike;
// none when the scenario starts without an output.
std::optional<std::string> Reference::OutputBefore() const {
  auto old = scenario_.files.find(kOutputPath);
  if (old == scenario_.files.end()) return std::nullopt;
  return old->second;
}

std::string Reference::ConsoleMismatchFromThenOn(const RunResult& got, std::size_t index,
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
    // For a second failure `reported` was made from this very status, so the test matters mainly
    // for a failure while ending.
    if (got.status != reported) return "status " + std::to_string(got.status);
    return "";
  }
  if (got.status != code) return "status " + std::to_string(got.status);
  return "";
}

std::string Reference::ConsoleMismatch(const std::string& console, std::size_t index,
                                       std::int16_t code) const {
  // The trap's line is already part of the good console here, so a new failure must add a general
  // report after all of it.
  if (IsWhileEnding(index)) {
    std::string why;
    if (IsGeneralReport(console, good_.console, code, why)) return "";
    return why + ", console " + ::testing::PrintToString(console);
  }
  // The console must stop where it stood when the operation began, followed by the trap's line.
  // For code 71 at length 0 that is just the "Disk drive not ready" line and CR LF.
  std::string want = good_.console.substr(0, good_.trace[index].consoleBefore) + TrapLine(code);
  if (console == want) return "";
  return "console " + ::testing::PrintToString(console) + ", want " +
         ::testing::PrintToString(want);
}

std::string Reference::OutputMismatch(const RunResult& got, std::size_t index) const {
  const TracedOperation& at = good_.trace[index];
  std::optional<std::string> before = OutputBefore();
  // A failure before the output is opened, or while it is, leaves it as
  // it was: not there, or the old file untouched.
  if (!firstOutputOperation_ || index < *firstOutputOperation_ || IsOutputOpen(at)) {
    return ExactOutputMismatch(got.output, before);
  }
  // A failing write loses only its own bytes, a failing close nothing.
  if (at.role == FileRole::kOutput) return ExactOutputMismatch(got.output, at.watchedBefore);
  // After the last input byte was read, everything was written already.
  if (!lastInputData_ || index > *lastInputData_) {
    return ExactOutputMismatch(got.output, good_.output);
  }
  // What remains is a failure on another file while the output is being written, so the output may
  // end anywhere within the good one.
  if (!got.output || !good_.output || !IsPrefix(*got.output, *good_.output)) {
    return "output " + ::testing::PrintToString(got.output) + " is not a prefix of " +
           ::testing::PrintToString(good_.output);
  }
  // Sets the least length allowed. If the good output has 100 bytes and 40 were there before the
  // operation, 40 to 100 pass and 39 does not. Contents that are no prefix of the good output,
  // such as an old file not yet cut, set no minimum.
  std::size_t reached =
      at.watchedBefore && IsPrefix(*at.watchedBefore, *good_.output) ? at.watchedBefore->size() : 0;
  if (got.output->size() < reached) return "output lost bytes the host had already taken";
  return "";
}

// Prints index + 1, the number AtCall takes, so a failing case can be injected again directly. The
// text ends in a colon and a space, ready for the mismatch to follow.
std::string Describe(const Reference& reference, std::size_t index, const std::string& fault) {
  const TracedOperation& at = reference.good().trace[index];
  std::ostringstream out;
  out << reference.scenario().name << ", " << reference.setting().name << ": operation "
      << index + 1 << " (" << HostOpName(at.op) << " " << at.path << ") " << fault << ": ";
  return out.str();
}

}  // namespace tagmix::test
