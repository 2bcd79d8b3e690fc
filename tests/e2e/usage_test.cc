#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/scoped_temp_dir.h"

namespace tagmix {
namespace {

namespace fs = std::filesystem;

// The program runs in its own empty directory; what it prints and its exit
// status are caught one level up, so that the directory shows exactly the
// files the program made.
TEST(UsageEndToEndTest, BadOptionPrintsTheUsageCreatesNothingAndExitsWith2) {
  ScopedTempDir temp;
  fs::path work = temp.path() / "work";
  fs::create_directory(work);
  std::ostringstream command;
  command << "cd '" << work.string() << "' && '" << TAGMIX_BINARY << "' -c > ../stdout"
          << " < /dev/null; echo $? > ../status";
  ASSERT_EQ(0, std::system(command.str().c_str()));

  EXPECT_EQ(
      "\r\nTAGMIX v1.20 - echomail area merger for the board control file\r\n"
      "Reads the area list and the control file, writes $BBS$.CTL\r\n\r\n"
      "Error on Command Line...\r\n\r\nCommand line is as follows...\r\n\r\n"
      "TAGMIX -aAREAS.BBS -bBBS.CTL\r\n",
      ReadWholeFile(temp.path() / "stdout"));
  EXPECT_EQ("2\n", ReadWholeFile(temp.path() / "status"));
  EXPECT_TRUE(fs::is_empty(work));
}

}  // namespace
}  // namespace tagmix
