// The built program in a directory that other programs use at the same time:
// its output is locked for the run, an input that another program is writing
// under a lock is refused, and two runs never mix their outputs.

#include <gtest/gtest.h>

#include <string>

#include "posix/support/held_lock.h"
#include "posix/support/scratch_run.h"

namespace tagmix::test {
namespace {

using ConcurrentRunsTest = ScratchRunTest;

constexpr const char* kOldOutput = "an earlier run's output\r\n";

TEST_F(ConcurrentRunsTest, ALockHeldByAnotherProgramRefusesTheFileWith70) {
  struct Case {
    const char* name;
    const char* lockedFile;
    HeldLock::Kind kind;
    int status;
    Fault twinFault;  // the in-memory host's refusal of the same open
  };
  const Case kCases[] = {
      {"write lock on the output", "$BBS$.CTL", HeldLock::Kind::kWrite, 70, Fault::kLockViolation},
      {"read lock on the output", "$BBS$.CTL", HeldLock::Kind::kRead, 70, Fault::kLockViolation},
      {"write lock on the control file", "BBS.CTL", HeldLock::Kind::kWrite, 70,
       Fault::kLockViolation},
      // Inputs are only read: a reader elsewhere is no reason to stop.
      {"read lock on the control file", "BBS.CTL", HeldLock::Kind::kRead, 0, Fault::kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunScenario scenario = TypicalRun();
    scenario.files[kOutputPath] = kOldOutput;
    Place(scenario);
    InMemoryRun twin = RunInMemory(scenario, [&](MemoryHost& host) {
      if (c.twinFault != Fault::kNone) {
        host.HoldFile("C:\\" + std::string(c.lockedFile), c.twinFault);
      }
    });
    ASSERT_EQ(c.status, twin.status);

    HeldLock lock(InDirectory(c.lockedFile).string(), c.kind);
    ChildResult run = Start(Options(scenario));
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(twin.console, run.standardOutput);
    EXPECT_EQ(twin.output, Output());
    EXPECT_EQ(TypicalControlFile(), ReadWholeFile(InDirectory("BBS.CTL")));
  }
}

// The first run reads its control file from a standard input that the test
// keeps open, so it is still writing when the second one starts.
TEST_F(ConcurrentRunsTest, ASecondRunMeetsTheFirstRunsLockAndLeavesItsOutputAlone) {
  Place(TypicalRun());
  const std::optional<std::string> good = RunInMemory(TypicalRun()).output;
  ASSERT_TRUE(good.has_value());

  ChildOptions first = Options(TypicalRun());
  first.arguments = {"-aAREAS.BBS", "-bKYBD:"};
  first.standardInputHeldOpen = true;
  StartedChild running(TAGMIX_BINARY, first);
  ASSERT_TRUE(WaitForWriteLock(InDirectory("$BBS$.CTL").string(), 10));

  ChildResult second = Start(Options(TypicalRun()));
  EXPECT_EQ(70, second.exitStatus);
  EXPECT_EQ("", Output());  // cut off by the first run, which holds its lines yet

  ChildResult firstRun = running.Finish(TypicalControlFile());
  EXPECT_TRUE(firstRun.exited);
  EXPECT_EQ(0, firstRun.exitStatus);
  EXPECT_EQ(good, Output());

  // With the first run gone the lock is gone too.
  EXPECT_EQ(0, Start(Options(TypicalRun())).exitStatus);
  EXPECT_EQ(good, Output());
}

}  // namespace
}  // namespace tagmix::test
