/*
 * Runs the built program once for each table row, with a bad option, a request for help or a
 * request for the version, and compares standard output, standard error and exit status in full. A
 * row passes only if its scratch directory is also still empty afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The program runs in its own empty directory, so that the directory shows
// exactly the files it made.
TEST(UsageEndToEndTest, TheUsageHelpAndVersionCreateNothing) {
  const std::string kCommandLine =
      OnConsole("Command line is as follows...\n\nTAGMIX -aAREAS.BBS -bBBS.CTL\n");
  const std::string kHelp = OnConsole(kHelpText);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string wantOutput;
    int wantStatus;
    // Rows that stop at the status, such as "--help" with 0, expect nothing on standard error.
    std::string wantError = "";
  };
  // The version row is the only one that expects no banner.
  const Case kCases[] = {
      {"a bad option",
       {"-c"},
       kBanner + OnConsole("Error on Command Line...\n\n") + kCommandLine,
       2,
       ConsoleLines({"tagmix: error on the command line at \"-c\"; usage: TAGMIX -aAREAS.BBS "
                     "-bBBS.CTL (status 2)"})},
      {"--help", {"--help"}, kBanner + kHelp, 0},
      {"-? after a blank", {" ", "-?"}, kBanner + kHelp, 0},
      {"--version",
       {"--version"},
       OnConsole("tagmix " TAGMIX_VERSION "\nCopyright (c) 2026 the tagmix authors, MIT License\n"),
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so a file left by one cannot fail the next.
    ScopedTempDir temp;
    fs::path work = temp.path() / "work";
    fs::create_directory(work);
    ChildOptions options;
    options.workingDirectory = work.string();
    options.arguments = c.arguments;
    const ChildResult run = RunChild(TAGMIX_BINARY, options);
    // These checks are fatal because a child that never started or died by a signal has no exit
    // status worth comparing.
    ASSERT_EQ("", run.setupFailure);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(c.wantOutput, run.standardOutput);
    EXPECT_EQ(c.wantStatus, run.exitStatus);
    EXPECT_EQ(c.wantError, run.standardError);
    // Any entry left behind fails the row, even when its texts and status match.
    EXPECT_TRUE(fs::is_empty(work));
  }
}

}  // namespace
}  // namespace tagmix::test
