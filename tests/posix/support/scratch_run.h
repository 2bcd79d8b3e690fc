#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/memory_host.h"
#include "run/run.h"
#include "support/child_process.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {

/// A new directory under /tmp that every user may enter and read.
std::string MakeScratchDirectory();

/// The DOS path a run gives a host path below the scratch directory, which
/// is on the host's own C:, its components as the system spells them.
std::string DosPathOf(const std::string& hostPath);

/// What a scenario gives on the in-memory host: the twin of a real run.
struct InMemoryRun {
  int status = -1;
  std::string console;
  std::optional<std::string> output;
};

/// The scenario on the in-memory host; `prepare` adds the twin of a real fault.
template <typename Prepare>
InMemoryRun RunInMemory(const RunScenario& scenario, Prepare prepare) {
  MemoryHost host;
  Install(host, scenario);
  prepare(host);
  InMemoryRun run;
  run.status = RunTagmix(host);
  run.console = host.console();
  run.output = host.FileContents(kOutputPath);
  return run;
}

inline InMemoryRun RunInMemory(const RunScenario& scenario) {
  return RunInMemory(scenario, [](MemoryHost&) {});
}

/// The console of the typical run when the open of one of its files
/// (`fullPath`, as the in-memory host names it) is refused with access
/// denied: the console a real run refused a file with 75 must show.
inline std::string RefusedConsole(const char* fullPath) {
  InMemoryRun twin = RunInMemory(
      TypicalRun(), [&](MemoryHost& host) { host.HoldFile(fullPath, Fault::kAccessDenied); });
  EXPECT_EQ(75, twin.status);
  return twin.console;
}

/// The built program on real files in a scratch directory that every user
/// may enter, removed after the test.
class ScratchRunTest : public ::testing::Test {
 protected:
  void SetUp() override { directory_ = MakeScratchDirectory(); }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(directory_, ignored);
  }

  std::filesystem::path InDirectory(const std::string& name) const {
    return std::filesystem::path(directory_) / name;
  }

  /// Puts the scenario's files into the directory, under the file names the
  /// in-memory host has at its root.
  void Place(const RunScenario& scenario) {
    for (const auto& [path, bytes] : scenario.files) {
      WriteWholeFile(InDirectory(path.substr(3)), bytes);
    }
  }

  /// Options that run the program in the directory with the scenario's
  /// command tail, which must be the usual one.
  ChildOptions Options(const RunScenario& scenario) const {
    ChildOptions options;
    options.workingDirectory = directory_;
    options.arguments = {"-aAREAS.BBS", "-bBBS.CTL"};
    EXPECT_EQ("-aAREAS.BBS -bBBS.CTL", scenario.commandTail);
    return options;
  }

  /// The options with the control file read from standard input (-bKYBD:),
  /// a device, which is the directory's BBS.CTL opened there.
  ChildOptions WithControlFileOnStandardInput(ChildOptions options) const {
    options.arguments = {"-aAREAS.BBS", "-bKYBD:"};
    options.standardInputFile = InDirectory("BBS.CTL").string();
    return options;
  }

  /// Runs the program, expecting it to start and to end by exit.
  ChildResult Start(const ChildOptions& options) {
    ChildResult result = RunChild(TAGMIX_BINARY, options);
    EXPECT_EQ("", result.setupFailure);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal << "\n"
                               << result.standardError;
    return result;
  }

  /// The content of "$BBS$.CTL", none when there is no such file.
  std::optional<std::string> Output() const {
    const std::filesystem::path output = InDirectory("$BBS$.CTL");
    if (!std::filesystem::exists(output)) return std::nullopt;
    return ReadWholeFile(output);
  }

  std::string directory_;
};

}  // namespace tagmix::test
