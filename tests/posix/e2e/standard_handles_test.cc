// The built program started with standard handles closed: no file of the run
// may take a standard handle's number, or the console's reports would land
// in it.

#include <gtest/gtest.h>

#include <string>

#include "posix/support/scratch_run.h"

namespace tagmix::test {
namespace {

using StandardHandlesTest = ScratchRunTest;

TEST_F(StandardHandlesTest, WithEveryStandardHandleClosedTheOutputHoldsNoConsoleText) {
  Place(TypicalRun());
  ChildOptions options = Options(TypicalRun());
  options.closedHandles = {0, 1, 2};
  ChildResult run = Start(options);
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(RunInMemory(TypicalRun()).output, Output());
}

// `-bKYBD: 0<>BBS.CTL 1>&-`: the control file comes in on standard input,
// which is open for writing too; the reports must not be appended to it.
TEST_F(StandardHandlesTest, AClosedStandardOutputNeverWritesIntoAnInputOnStandardInput) {
  Place(TypicalRun());
  ChildOptions options = Options(TypicalRun());
  options.arguments = {"-aAREAS.BBS", "-bKYBD:"};
  options.standardInputFile = InDirectory("BBS.CTL").string();
  ChildResult good = Start(options);
  ASSERT_EQ(0, good.exitStatus);
  ASSERT_NE("", good.standardOutput);
  std::optional<std::string> goodOutput = Output();
  ASSERT_TRUE(goodOutput.has_value());

  options.closedHandles = {1};
  ChildResult run = Start(options);
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(TypicalControlFile(), ReadWholeFile(InDirectory("BBS.CTL")));
  EXPECT_EQ(goodOutput, Output());
}

}  // namespace
}  // namespace tagmix::test
