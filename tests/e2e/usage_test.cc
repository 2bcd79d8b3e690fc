#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace tagmix {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A fresh directory under the system's temporary directory, removed at the end.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    std::random_device random;
    do {
      path_ = fs::temp_directory_path() / ("tagmix_e2e_" + std::to_string(random()));
    } while (!fs::create_directory(path_));
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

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
      ReadWhole(temp.path() / "stdout"));
  EXPECT_EQ("2\n", ReadWhole(temp.path() / "status"));
  EXPECT_TRUE(fs::is_empty(work));
}

}  // namespace
}  // namespace tagmix
