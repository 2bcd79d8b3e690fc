/*
 * Starts the built program with arguments that end in a usage or version text, and compares its
 * standard output and exit status. It runs in a fresh subdirectory, which must still be empty
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The program runs in its own empty directory, so that the directory shows
// exactly the files it made.
TEST(UsageEndToEndTest, TheUsageHelpAndVersionCreateNothing) {
  // Shared by the rows that show the usage: a bad option prints it below an error line and ends
  // with status 2, a request for help prints it alone below the banner and ends with 0. The
  // version text comes without the banner.
  const std::string kCommandLine =
      "Command line is as follows...\r\n\r\nTAGMIX -aAREAS.BBS -bBBS.CTL\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string wantOutput;
    int wantStatus;
  };
  const Case kCases[] = {
      {"a bad option", {"-c"}, kBanner + "Error on Command Line...\r\n\r\n" + kCommandLine, 2},
      {"--help", {"--help"}, kBanner + kCommandLine, 0},
      {"-? after a blank", {" ", "-?"}, kBanner + kCommandLine, 0},
      {"--version",
       {"--version"},
       "tagmix " TAGMIX_VERSION "\r\nCopyright (c) 2026 the tagmix authors, MIT License\r\n",
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir temp;
    fs::path work = temp.path() / "work";
    fs::create_directory(work);
    ChildOptions options;
    options.workingDirectory = work.string();
    options.arguments = c.arguments;
    const ChildResult run = RunChild(TAGMIX_BINARY, options);
    // Output and status mean something only once the child was started and ended by itself, so
    // these two checks stop the test first.
    ASSERT_EQ("", run.setupFailure);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(c.wantOutput, run.standardOutput);
    EXPECT_EQ(c.wantStatus, run.exitStatus);
    EXPECT_TRUE(fs::is_empty(work));
  }
}

}  // namespace
}  // namespace tagmix::test
