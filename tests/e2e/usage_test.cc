#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The program runs in its own empty directory, so that the directory shows
// exactly the files it made.
TEST(UsageEndToEndTest, BadOptionPrintsTheUsageCreatesNothingAndExitsWith2) {
  ScopedTempDir temp;
  fs::path work = temp.path() / "work";
  fs::create_directory(work);
  ChildOptions options;
  options.workingDirectory = work.string();
  options.arguments = {"-c"};
  const ChildResult run = RunChild(TAGMIX_BINARY, options);
  ASSERT_EQ("", run.setupFailure);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;

  EXPECT_EQ(kBanner +
                "Error on Command Line...\r\n\r\nCommand line is as follows...\r\n\r\n"
                "TAGMIX -aAREAS.BBS -bBBS.CTL\r\n",
            run.standardOutput);
  EXPECT_EQ(2, run.exitStatus);
  EXPECT_TRUE(fs::is_empty(work));
}

}  // namespace
}  // namespace tagmix::test
