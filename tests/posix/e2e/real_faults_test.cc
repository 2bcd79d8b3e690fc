// The built program on real files, with the faults a real system gives: a
// directory it may not write in, a file-size limit that acts as a full disk,
// a standard output nobody reads, and a failure while the run ends with
// neither standard input nor output a terminal. Each run is compared with
// the same run on the in-memory host.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"
#include "support/failure_oracle.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

using RealFaultsTest = ScratchRunTest;

TEST_F(RealFaultsTest, AGoodRunOnRealFilesMatchesTheInMemoryRun) {
  Place(TypicalRun());
  ChildResult run = Start(Options(TypicalRun()));
  InMemoryRun twin = RunInMemory(TypicalRun());
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(twin.console, run.standardOutput);
  EXPECT_EQ(twin.output, Output());
}

TEST_F(RealFaultsTest, AnOutputDirectoryThatMayNotBeWrittenStopsTheRunBeforeTheOutput) {
  Place(TypicalRun());
  ChildOptions options = Options(TypicalRun());
  if (IsSuperuser()) {
    // The superuser may write anywhere; the refusal needs an ordinary user.
    options.userId = kNobody;
  }
  fs::permissions(directory_, fs::perms::owner_write, fs::perm_options::remove);
  ChildResult run = RunChild(TAGMIX_BINARY, options);
  if (!run.setupFailure.empty()) {
    // As "nobody", a build under a private home directory is out of reach.
    GTEST_SKIP() << "cannot start the program"
                 << (options.userId ? " as user 65534 (nobody), who must reach the build" : "")
                 << ": " << run.setupFailure;
  }
  ASSERT_TRUE(run.exited) << run.standardError;
  InMemoryRun twin = RunInMemory(
      TypicalRun(), [](MemoryHost& host) { host.HoldFile(kOutputPath, Fault::kAccessDenied); });
  EXPECT_EQ(75, twin.status);
  EXPECT_EQ(twin.status, run.exitStatus);
  EXPECT_EQ(twin.console, run.standardOutput);
  EXPECT_EQ(std::nullopt, Output());
}

TEST_F(RealFaultsTest, AFileSizeLimitActsAsAFullDiskAndKeepsWhatFit) {
  Place(TypicalRun());
  InMemoryRun good = RunInMemory(TypicalRun());
  ASSERT_TRUE(good.output.has_value());
  const std::size_t kLimits[] = {0, 1, 100, good.output->size() - 1, good.output->size()};
  std::size_t inputs = 0;
  for (const auto& [path, bytes] : TypicalRun().files) inputs += bytes.size();
  for (std::size_t limit : kLimits) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    fs::remove(fs::path(directory_) / "$BBS$.CTL");
    ChildOptions options = Options(TypicalRun());
    options.fileSizeLimit = limit;
    ChildResult run = Start(options);
    InMemoryRun twin =
        RunInMemory(TypicalRun(), [&](MemoryHost& host) { host.SetCapacity('C', inputs + limit); });
    EXPECT_EQ(limit < good.output->size() ? 61 : 0, twin.status);
    EXPECT_EQ(twin.status, run.exitStatus);
    EXPECT_EQ(twin.console, run.standardOutput);
    EXPECT_EQ(good.output->substr(0, limit), Output());
  }
}

TEST_F(RealFaultsTest, AStandardOutputNobodyReadsDoesNotStopTheOutputFile) {
  Place(TypicalRun());
  ChildOptions options = Options(TypicalRun());
  options.standardOutputClosedPipe = true;
  ChildResult run = Start(options);
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(RunInMemory(TypicalRun()).output, Output());
}

TEST_F(RealFaultsTest, AFailureWhileEndingWithoutATerminalNeitherPromptsNorWaits) {
  Place(ControlFileEndsEarly());
  ChildResult good = Start(Options(ControlFileEndsEarly()));
  ASSERT_EQ(62, good.exitStatus);
  std::optional<std::string> goodOutput = Output();
  ASSERT_TRUE(goodOutput.has_value());
  ASSERT_GT(goodOutput->size(), 10u);

  fs::remove(fs::path(directory_) / "$BBS$.CTL");
  ChildOptions options = Options(ControlFileEndsEarly());
  options.fileSizeLimit = 10;
  options.standardInput = "keys typed ahead";
  ChildResult run = Start(options);
  EXPECT_EQ(61, run.exitStatus);
  std::string why;
  EXPECT_TRUE(IsGeneralReport(run.standardOutput, good.standardOutput, 61, why))
      << why << ": " << ::testing::PrintToString(run.standardOutput);
  // Nothing was read from standard input: no key was waited for.
  EXPECT_EQ(options.standardInput, run.unreadInput);
  EXPECT_EQ(goodOutput->substr(0, 10), Output());
}

}  // namespace
}  // namespace tagmix::test
