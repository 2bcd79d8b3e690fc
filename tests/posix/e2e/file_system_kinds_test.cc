// The built program on file systems of other kinds than the usual local one,
// as a preloaded library has the system act (tests/posix/helpers): one that
// keeps no modes (FAT), one that cannot sync (FUSE, network file systems),
// and a directory entry left by a run that lost its lock. Only the native
// build without the sanitizers preloads the library.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "posix/support/refused_calls.h"
#include "posix/support/scratch_file_system.h"
#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kNobody = 65534;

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

  static unsigned ModeOf(const fs::path& path) {
    struct stat status;
    EXPECT_EQ(0, ::stat(path.c_str(), &status)) << path;
    return status.st_mode & 07777;
  }
};

// FAT shows one mode for every file and refuses every change of it. An old
// output of the run's own user there has nothing to narrow, and each night
// writes it again; one of another user's stays refused, as anywhere.
TEST_F(FileSystemKindsTest, AFileSystemThatKeepsNoModesTakesTheOutputEveryNight) {
  struct Case {
    const char* name;
    bool nobodysOutput;
    int status;
  };
  const Case kCases[] = {
      {"the first night: no output yet", false, 0},
      {"a later night: the run's own output", false, 0},
      {"another user's output", true, 75},
  };
  InMemoryRun good = RunInMemory(TypicalRun());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::permissions(InDirectory("BBS.CTL"), static_cast<fs::perms>(0640));
    const fs::path output = InDirectory("$BBS$.CTL");
    const bool first = std::string(c.name).starts_with("the first");
    if (first) {
      fs::remove(output);
    } else {
      WriteWholeFile(output, "old");
      // Every file of the file system shows this mode.
      fs::permissions(output, static_cast<fs::perms>(0755));
    }
    if (c.nobodysOutput) {
      if (!IsSuperuser()) GTEST_SKIP() << "a file of another user needs the superuser";
      ASSERT_EQ(0, ::chown(output.c_str(), kNobody, kNobody));
    }
    ChildResult run = Start(Refusing("modes"));
    EXPECT_EQ(c.status, run.exitStatus) << run.standardError;
    if (c.status == 0) {
      EXPECT_EQ(good.console, run.standardOutput);
      EXPECT_EQ(good.output, Output());
    } else {
      EXPECT_EQ("old", Output());
    }
    if (!first) {
      EXPECT_EQ(0755u, ModeOf(output));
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
  ScopedTempDir images;
  const fs::path mountPoint = images.path() / "board";
  fs::create_directory(mountPoint);
  ScratchFileSystem board((images.path() / "disk.img").string(), mountPoint.string());
  if (!board.whyNot().empty()) GTEST_SKIP() << "no file system of its own: " << board.whyNot();
  WriteScenarioFiles(TypicalRun(), mountPoint);
  ::sync();  // Only the run's own entry is still to be written out.
  ChildOptions options = Refusing("locks-held");
  options.workingDirectory = mountPoint.string();
  ChildResult run = Start(options);
  std::string disk = ReadWholeFile(images.path() / "disk.img");
  EXPECT_EQ(70, run.exitStatus);
  EXPECT_TRUE(fs::exists(mountPoint / "$BBS$.CTL"));
  EXPECT_NE(std::string::npos, disk.find("$BBS$.CTL"));
}

}  // namespace
}  // namespace tagmix::test
