// The owner of $BBS$.CTL: the sysop's next step puts it in the control file's
// place, and the board reads its control file as its own user, so the output
// takes the control file's owner and group where the run may give them (the
// superuser both, a user in the control file's group the group), and else
// keeps no group bits, so that no other group reads what the control file's
// group may.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// A group that neither root nor nobody is in.
constexpr unsigned kOtherGroup = 4321;

struct Ownership {
  unsigned user;
  unsigned group;
  unsigned mode;
  friend bool operator==(const Ownership&, const Ownership&) = default;
};

std::ostream& operator<<(std::ostream& out, const Ownership& o) {
  return out << o.user << ":" << o.group << " 0" << std::oct << o.mode << std::dec;
}

Ownership OwnershipOf(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path;
  return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

void SetOwnership(const fs::path& path, const Ownership& o) {
  ASSERT_EQ(0, ::chown(path.c_str(), o.user, o.group)) << path;
  ASSERT_EQ(0, ::chmod(path.c_str(), o.mode)) << path;
}

class OutputOwnerTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    ScratchRunTest::SetUp();
    if (!IsSuperuser()) GTEST_SKIP() << "files of another user need the superuser";
  }

  ChildOptions Night() const {
    ChildOptions options = Options(TypicalRun());
    options.fileCreationMask = 022;
    return options;
  }
};

// A root run gives $BBS$.CTL the control file's owner and group, new or old;
// never to a file with a second name, nor where the control file is a
// device.
TEST_F(OutputOwnerTest, ARootRunGivesTheOutputTheControlFilesOwner) {
  struct Case {
    const char* name;
    std::optional<Ownership> oldOutput;  // none: no $BBS$.CTL before the run
    bool secondName;                     // the old output has another name
    bool controlOnStandardInput;         // -bKYBD:
    Ownership want;
  };
  const Case kCases[] = {
      {"a new output", std::nullopt, false, false, {kNobody, kNobody, 0640}},
      {"an old output of root's", Ownership{0, 0, 0644}, false, false, {kNobody, kNobody, 0640}},
      // Not in the control file's group, so no group bits.
      {"an old output with a second name", Ownership{0, 0, 0640}, true, false, {0, 0, 0600}},
      {"the control file a device", std::nullopt, false, true, {0, 0, 0644}},
  };
  InMemoryRun good = RunInMemory(TypicalRun());
  ScopedTempDir elsewhere;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::remove(InDirectory("$BBS$.CTL"));
    fs::remove(elsewhere.path() / "second");
    SetOwnership(InDirectory("BBS.CTL"), {kNobody, kNobody, 0640});
    if (c.oldOutput) {
      WriteWholeFile(InDirectory("$BBS$.CTL"), "old");
      SetOwnership(InDirectory("$BBS$.CTL"), *c.oldOutput);
      if (c.secondName) fs::create_hard_link(InDirectory("$BBS$.CTL"), elsewhere.path() / "second");
    }
    ChildResult run =
        Start(c.controlOnStandardInput ? WithControlFileOnStandardInput(Night()) : Night());
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(good.output, Output());
    EXPECT_EQ(c.want, OwnershipOf(InDirectory("$BBS$.CTL")));
  }
}

// The manual's nightly job in a folder every user may write (1777): the
// output kept from one night is the control file owner's, and the next night
// still writes it; moved into the control file's place, it leaves the
// board's owner in place.
TEST_F(OutputOwnerTest, TheNightlyMoveKeepsTheBoardsOwner) {
  Place(TypicalRun());
  fs::permissions(directory_, fs::perms::all | fs::perms::sticky_bit);
  SetOwnership(InDirectory("BBS.CTL"), {kNobody, kNobody, 0640});
  InMemoryRun good = RunInMemory(TypicalRun());
  for (const char* night : {"the first night", "the output kept", "after the move"}) {
    SCOPED_TRACE(night);
    ChildResult run = Start(Night());
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(good.output, Output());
    EXPECT_EQ((Ownership{kNobody, kNobody, 0640}), OwnershipOf(InDirectory("$BBS$.CTL")));
    if (std::string(night) == "the output kept") {
      // The sysop's `mv '$BBS$.CTL' BBS.CTL`, with the control file of the
      // typical run put back in it for the next night.
      fs::rename(InDirectory("$BBS$.CTL"), InDirectory("BBS.CTL"));
      EXPECT_EQ((Ownership{kNobody, kNobody, 0640}), OwnershipOf(InDirectory("BBS.CTL")));
      WriteWholeFile(InDirectory("BBS.CTL"), TypicalControlFile());
    }
  }
}

// In a setgid folder a new file takes the folder's group, whose members are
// not those the control file lets read: the output gets the control file's
// group where the run may give it, and else keeps no group bits.
TEST_F(OutputOwnerTest, TheGroupOfASetgidFolderGetsNoPermission) {
  struct Case {
    const char* name;
    std::optional<unsigned> runAs;  // none: root
    Ownership folder;
    Ownership control;
    Ownership want;
  };
  const Case kCases[] = {
      {"root gives the control file's group",
       std::nullopt,
       {0, kOtherGroup, 02775},
       {0, 0, 0640},
       {0, 0, 0640}},
      {"a user in the control file's group gives it",
       kNobody,
       {kNobody, kOtherGroup, 02775},
       {kNobody, kNobody, 0640},
       {kNobody, kNobody, 0640}},
      {"a user outside it cannot, and the group reads nothing",
       kNobody,
       {kNobody, kOtherGroup, 02775},
       {kNobody, 0, 0640},
       {kNobody, kOtherGroup, 0600}},
  };
  InMemoryRun good = RunInMemory(TypicalRun());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::remove(InDirectory("$BBS$.CTL"));
    SetOwnership(directory_, c.folder);
    SetOwnership(InDirectory("BBS.CTL"), c.control);
    ChildOptions options = Night();
    options.userId = c.runAs;
    ChildResult run = Start(options);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(good.output, Output());
    EXPECT_EQ(c.want, OwnershipOf(InDirectory("$BBS$.CTL")));
  }
}

}  // namespace
}  // namespace tagmix::test
