// The built program on file systems of other kinds than the usual local one,
// as a preloaded library has the system act (tests/posix/preload): one
// without locks (NFS without its lock daemon), one that keeps no modes (FAT),
// one that cannot sync (FUSE, network file systems), and a directory entry
// left by a run that lost its lock. Only the native build without the
// sanitizers preloads the library.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "posix/support/refused_calls.h"
#include "posix/support/scratch_file_system.h"
#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

class FileSystemKindsTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    if (std::string why = WhyCallsCannotBeRefused(); !why.empty()) GTEST_SKIP() << why;
    ScratchRunTest::SetUp();
  }

  ChildOptions Refusing(const char* calls) const {
    ChildOptions options = Options(TypicalRun());
    options.refusedCalls = calls;
    return options;
  }
};

// Without locks nothing keeps a second run off the output while the first
// writes it. Whatever comes of two runs that overlap, $BBS$.CTL is the whole
// output of a run that ended with 0, or no run ended with 0: the first run
// reads its control file from a pipe the test holds open, so that it waits
// with its output open and cut off while the second run writes the same
// file; the first then finds the file no longer as it left it, writes no
// more of it, and ends with 70. Alone, a run reads its output back and ends
// with 0, and a dry run through a link to /dev/null stays one.
TEST_F(FileSystemKindsTest, WithoutLocksTwoRunsNeverBothClaimAFileTheyMixed) {
  const std::string control = TypicalControlFile();
  const std::string tail = "; " + std::string(200, '-') + "\r\n";
  struct Case {
    const char* name;
    std::string secondControl;  // the second run's control file; empty: no second run
  };
  const Case kCases[] = {
      {"alone", ""},
      {"a second run with a shorter output", "MESSAGE AREAS\r\nEND MESSAGE SECTION\r\n"},
      {"a second run with a longer output", control + tail + tail + tail},
  };
  const std::string output = InDirectory("$BBS$.CTL").string();
  const std::optional<std::string> first = RunInMemory(TypicalRun()).output;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::remove(output);
    ChildOptions firstOptions = Refusing("locks");
    firstOptions.arguments = {"-aAREAS.BBS", "-bKYBD:"};
    firstOptions.standardInputHeldOpen = true;
    firstOptions.standardInput = control.substr(0, control.size() / 2);
    StartedChild running(TAGMIX_BINARY, firstOptions);
    if (!c.secondControl.empty()) {
      for (int tries = 0; tries < 1000 && !fs::exists(output); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(fs::exists(output)) << "the first run never opened its output";
    }
    std::optional<std::string> second;
    int secondStatus = -1;
    if (!c.secondControl.empty()) {
      WriteWholeFile(InDirectory("SECOND.CTL"), c.secondControl);
      RunScenario scenario = TypicalRun();
      scenario.files["C:\\BBS.CTL"] = c.secondControl;
      second = RunInMemory(scenario).output;
      ChildOptions secondOptions = Refusing("locks");
      secondOptions.arguments = {"-aAREAS.BBS", "-bSECOND.CTL"};
      ChildResult secondRun = Start(secondOptions);
      secondStatus = secondRun.exitStatus;
      EXPECT_EQ(0, secondStatus) << secondRun.standardError;
      EXPECT_EQ(second, Output());
    }
    ChildResult firstRun = running.Finish(control.substr(control.size() / 2));
    EXPECT_TRUE(firstRun.exited);
    if (c.secondControl.empty()) {
      EXPECT_EQ(0, firstRun.exitStatus) << firstRun.standardError;
      EXPECT_EQ(first, Output());
    } else {
      EXPECT_EQ(70, firstRun.exitStatus);
      EXPECT_EQ("tagmix: " + DosPathOf(output) + " (" + output +
                    "): another program wrote it at the same time (its file system has no "
                    "locks) (status 70)\n",
                firstRun.standardError);
    }
    // The rule itself, whatever the statuses.
    std::optional<std::string> left = Output();
    bool firstClaims = firstRun.exitStatus == 0 && left == first;
    bool secondClaims = secondStatus == 0 && left == second;
    bool noneClaims = firstRun.exitStatus != 0 && secondStatus != 0;
    EXPECT_TRUE(firstClaims || secondClaims || noneClaims);
  }
  fs::remove(output);
  fs::create_symlink("/dev/null", output);
  ChildResult dry = Start(Refusing("locks"));
  EXPECT_EQ(0, dry.exitStatus) << dry.standardError;
  EXPECT_TRUE(fs::is_symlink(output));
}

// FAT shows one mode for every file and refuses every change of it. An old
// output of the run's own user there has nothing to narrow, and each night
// writes it again; one of another user's, which that user could narrow on a
// file system that keeps modes, stays refused.
TEST_F(FileSystemKindsTest, AFileSystemThatKeepsNoModesTakesTheOutputEveryNight) {
  struct Case {
    const char* name;
    std::optional<unsigned> outputMode;  // the mode every file shows; none: no output yet
    bool runAsNobody;                    // else as the user the tests run as
    int status;
  };
  const Case kCases[] = {
      {"the first night: no output yet", std::nullopt, false, 0},
      {"a later night: the run's own output", 0755, false, 0},
      {"another user's output", 0777, true, 75},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::permissions(InDirectory("BBS.CTL"), static_cast<fs::perms>(0644));
    const fs::path output = InDirectory("$BBS$.CTL");
    fs::remove(output);
    if (c.outputMode) {
      WriteWholeFile(output, "old");
      fs::permissions(output, static_cast<fs::perms>(*c.outputMode));
    }
    ChildOptions options = Refusing("modes");
    if (c.runAsNobody) {
      if (!IsSuperuser()) GTEST_SKIP() << "a run of another user needs the superuser";
      options.userId = kNobody;
    }
    ChildResult run = RunChild(TAGMIX_BINARY, options);
    ASSERT_EQ("", run.setupFailure);
    EXPECT_EQ(c.status, run.exitStatus) << run.standardError;
    if (c.runAsNobody) {
      const std::string path = output.string();
      EXPECT_EQ("tagmix: " + DosPathOf(path) + " (" + path +
                    "): narrowing its permissions: Operation not permitted (status 75)\n",
                run.standardError);
    }
    if (c.status == 0) {
      EXPECT_EQ(RunInMemory(TypicalRun()).output, Output());
    } else {
      EXPECT_EQ("old", Output());
    }
    if (c.outputMode) {
      EXPECT_EQ(static_cast<fs::perms>(*c.outputMode), fs::status(output).permissions());
    }
  }
}

// Where the file system cannot sync, the output is as far on the disk as
// that file system can put it: the run has done its part.
TEST_F(FileSystemKindsTest, AFileSystemThatCannotSyncEndsTheRunWith0) {
  InMemoryRun good = RunInMemory(TypicalRun());
  for (const char* refusal : {"sync-enosys", "sync-eopnotsupp"}) {
    SCOPED_TRACE(refusal);
    Place(TypicalRun());
    fs::remove(InDirectory("$BBS$.CTL"));
    ChildResult run = Start(Refusing(refusal));
    EXPECT_EQ(0, run.exitStatus) << run.standardError;
    EXPECT_EQ(good.console, run.standardOutput);
    EXPECT_EQ(good.output, Output());
  }
}

// A run that creates $BBS$.CTL and then finds it locked (a second run opened
// it in between and holds it) ends with 70; the winner found the file there
// and syncs no directory, so the loser puts the new entry on the disk: on a
// file system of its own, the image holds the name as soon as the run has
// ended (left to itself the system writes it out only after seconds).
TEST_F(FileSystemKindsTest, ARunThatLosesTheLockToTheFileItCreatedPutsItsEntryOnTheDisk) {
  ScratchBoard board;
  if (!board.whyNot().empty()) GTEST_SKIP() << "no file system of its own: " << board.whyNot();
  WriteScenarioFiles(TypicalRun(), board.folder());
  ::sync();  // Only the run's own entry is still to be written out.
  ChildOptions options = Refusing("locks-held");
  options.workingDirectory = board.folder().string();
  ChildResult run = Start(options);
  std::string disk = board.Disk();
  EXPECT_EQ(70, run.exitStatus);
  EXPECT_TRUE(fs::exists(board.folder() / "$BBS$.CTL"));
  EXPECT_NE(std::string::npos, disk.find("$BBS$.CTL"));
}

}  // namespace
}  // namespace tagmix::test
