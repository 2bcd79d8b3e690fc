// The built program as the superuser's nightly job in a board folder that
// others may write without the sticky bit: one a group may write
// (root:nogroup 2775, as a board's group shares it) or every user (0777).
// Whoever may write there can put a link or a file under any name the run
// opens, or rename a folder the run is walking, and so hand the run a file
// of root's to copy or to overwrite. Each attack is made by the test, as
// root, with the entries given to nobody, as a member of the group would
// have made them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"
#include "support/banner.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "root:$6$secret:19000:0:99999:7:::\n";
constexpr const char* kVictim = "root's own settings\n";
constexpr const char* kLinkRefusal =
    "a link in a folder others may write, not the run user's or the folder owner's";

// Public, for the attacks of a table to make.
class FolderOpenToOthersTest : public ScratchRunTest {
 public:
  using ScratchRunTest::InDirectory;

  void SetUp() override {
    ScratchRunTest::SetUp();
    if (!IsSuperuser()) GTEST_SKIP() << "files of another user need the superuser";
    fs::permissions(private_.path(), fs::perms::owner_all);
    WriteWholeFile(Secret(), kSecret);
    fs::permissions(Secret(), fs::perms::owner_read | fs::perms::owner_write);
    WriteWholeFile(Victim(), kVictim);
  }

  // A file only root may read, and one in a folder only root may enter.
  fs::path Secret() const { return private_.path() / "shadow"; }
  fs::path Victim() const { return private_.path() / "victim.conf"; }

  // The typical run's files in a folder root:nogroup of that mode, and
  // nothing else there.
  void Prepare(unsigned mode) {
    WriteScenarioFiles(TypicalRun(), directory_);
    ASSERT_EQ(0, ::chown(directory_.c_str(), 0, kNobody));
    ASSERT_EQ(0, ::chmod(directory_.c_str(), mode));
  }

  // A link of nobody's in the folder, as a member of its group makes one.
  void PlantLink(const fs::path& target, const std::string& name) const {
    fs::remove(InDirectory(name));
    fs::create_symlink(target, InDirectory(name));
    ASSERT_EQ(0, ::lchown(InDirectory(name).c_str(), kNobody, kNobody));
  }

  // A member's link under that name to root's folder, where a copy of the
  // file only root may read waits as BBS.CTL.
  void PlantLinkToRootsFolder(const std::string& name) const {
    fs::copy_file(Secret(), private_.path() / "BBS.CTL");
    PlantLink(private_.path(), name);
  }

  // Root's files are as they were, and no output reached root's folder.
  void ExpectRootsFilesUntouched() const {
    EXPECT_EQ(kSecret, ReadWholeFile(Secret()));
    EXPECT_EQ(kVictim, ReadWholeFile(Victim()));
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(private_.path())) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(2, entries);
  }

  // The line a refused run writes to standard error, from a case's text.
  std::string FailureLine(std::string text) const {
    for (auto [mark, value] : {std::pair<std::string, std::string>{"{dos}", DosPathOf(directory_)},
                               {"{host}", directory_},
                               {"{private}", private_.path().string()},
                               {"LINK", kLinkRefusal}}) {
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        text.replace(at, mark.size(), value);
      }
    }
    return "tagmix: " + text + " (status 75)\n";
  }

  ScopedTempDir private_;
};

// Each attack ends with 75 before anything of root's is read or written, on
// the kernel's openat2 and on the walk that stands in where the kernel
// lacks it; the links and files of the run's own user, of the folder's
// owner and of the control file's owner still work.
TEST_F(FolderOpenToOthersTest, LinksAndFilesThatOthersPutThereAreRefused) {
  struct Case {
    const char* name;
    std::function<void(FolderOpenToOthersTest&)> plant;
    std::vector<std::string> arguments;  // the typical run's when empty
    std::map<std::string, std::string> environment;
    const char* refused;  // the file refused, as the in-memory twin names it; none: status 0
    // Its line on standard error: {dos} and {host} stand for the folder's
    // names, {private} for root's folder, LINK for the words of a refused
    // link.
    const char* failure;
    // What $BBS$.CTL holds after a refused output: the refused file, as it was.
    const char* leftOutput = nullptr;
  };

  const Case kCases[] = {
      {"a member's link as the control file, to a file only root may read",
       [](FolderOpenToOthersTest& t) { t.PlantLink(t.Secret(), "BBS.CTL"); },
       {},
       {},
       "C:\\BBS.CTL",
       "{dos}\\BBS.CTL ({host}/BBS.CTL): opening for reading: LINK"},
      {"a member's file as the output",
       [](FolderOpenToOthersTest& t) {
         WriteWholeFile(t.InDirectory("$BBS$.CTL"), "member's");
         ASSERT_EQ(0, ::chown(t.InDirectory("$BBS$.CTL").c_str(), kNobody, kNobody));
         ASSERT_EQ(0, ::chmod(t.InDirectory("$BBS$.CTL").c_str(), 0666));
       },
       {},
       {},
       kOutputPath,
       "{dos}\\$BBS$.CTL ({host}/$BBS$.CTL): opening for writing: a file in a folder others may "
       "write, not the run user's, the folder owner's or the control file owner's",
       "member's"},
      {"a member's link as the output, to a file in a folder of root's",
       [](FolderOpenToOthersTest& t) { t.PlantLink(t.Victim(), "$BBS$.CTL"); },
       {},
       {},
       kOutputPath,
       "{dos}\\$BBS$.CTL ({host}/$BBS$.CTL): opening for writing: LINK",
       kVictim},
      {"a second name of a file in a folder of root's as the output",
       [](FolderOpenToOthersTest& t) {
         fs::create_hard_link(t.Victim(), t.InDirectory("$BBS$.CTL"));
       },
       {},
       {},
       kOutputPath,
       "{dos}\\$BBS$.CTL ({host}/$BBS$.CTL): opening for writing: a file in a folder others may "
       "write, with a second name (a hard link)",
       kVictim},
      {"a member's link as a folder on the way",
       [](FolderOpenToOthersTest& t) { t.PlantLinkToRootsFolder("SUB"); },
       {"-aAREAS.BBS", "-bSUB\\BBS.CTL"},
       {},
       "C:\\BBS.CTL",
       "{dos}\\SUB\\BBS.CTL ({host}/SUB/BBS.CTL): opening for reading: LINK"},
      {"a member's link as the folder a drive variable names",
       [](FolderOpenToOthersTest& t) { t.PlantLinkToRootsFolder("board"); },
       {"-aAREAS.BBS", "-bD:\\BBS.CTL"},
       {{"TAGMIX_DRIVE_D", "board"}},
       "C:\\BBS.CTL",
       "D:\\BBS.CTL ({private}/BBS.CTL): opening for reading: LINK"},
      {"the run's own link as the output",
       [](FolderOpenToOthersTest& t) {
         WriteWholeFile(t.private_.path() / "output", "last night's");
         fs::create_symlink(t.private_.path() / "output", t.InDirectory("$BBS$.CTL"));
       },
       {},
       {},
       nullptr,
       ""},
      {"the control file owner's old output",
       [](FolderOpenToOthersTest& t) {
         WriteWholeFile(t.InDirectory("$BBS$.CTL"), "last night's");
         ASSERT_EQ(0, ::chown(t.InDirectory("$BBS$.CTL").c_str(), kNobody, kNobody));
         ASSERT_EQ(0, ::chown(t.InDirectory("BBS.CTL").c_str(), kNobody, kNobody));
       },
       {},
       {},
       nullptr,
       ""},
  };
  for (unsigned mode : {02775u, 0777u}) {
    for (bool withoutOpenat2 : {false, true}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (mode == 0777 ? ", every user's folder" : "") +
                     (withoutOpenat2 ? ", without openat2" : ""));
        Prepare(mode);
        c.plant(*this);
        ChildOptions options = Options(TypicalRun());
        if (!c.arguments.empty()) options.arguments = c.arguments;
        options.environment = c.environment;
        options.withoutOpenat2 = withoutOpenat2;
        ChildResult run = Start(options);
        if (c.refused == nullptr) {
          EXPECT_EQ(0, run.exitStatus);
          EXPECT_EQ(kBanner + TypicalRunConsole(), run.standardOutput);
          EXPECT_EQ("", run.standardError);
          fs::path written = fs::exists(private_.path() / "output") ? private_.path() / "output"
                                                                    : InDirectory("$BBS$.CTL");
          EXPECT_EQ(TypicalRunOutput(), ReadWholeFile(written));
          fs::remove(private_.path() / "output");
        } else {
          EXPECT_EQ(75, run.exitStatus);
          EXPECT_EQ(RefusedConsole(c.refused), run.standardOutput);
          EXPECT_EQ(FailureLine(c.failure), run.standardError);
          std::optional<std::string> output = Output();
          if (std::string(c.refused) != kOutputPath) {
            EXPECT_EQ(std::nullopt, output);
          } else {
            EXPECT_EQ(std::optional<std::string>(c.leftOutput), output);
          }
        }
        fs::remove(private_.path() / "BBS.CTL");
        ExpectRootsFilesUntouched();
      }
    }
  }
}

// The folder the run writes in swapped for a member's link to root's folder
// at the worst moment, just before the output is opened (a preloaded library
// exchanges the two entries there): the folder the run judged is the folder
// it opens from, so the swap is met as the link it is.
TEST_F(FolderOpenToOthersTest, AFolderSwappedForALinkBeforeTheOpenIsMetAsTheLink) {
#ifndef TAGMIX_RENAME_ON_OPEN
  GTEST_SKIP() << "no library to preload in this build (a sanitizer's, or a cross build)";
#else
  for (bool withoutOpenat2 : {false, true}) {
    SCOPED_TRACE(withoutOpenat2 ? "without openat2" : "with openat2");
    Prepare(02775);
    const fs::path board = InDirectory("board");
    fs::create_directory(board);
    for (const char* name : {"AREAS.BBS", "BBS.CTL"}) fs::rename(InDirectory(name), board / name);
    PlantLink(private_.path(), "flip");
    ChildOptions options = Options(TypicalRun());
    options.workingDirectory = board.string();
    options.withoutOpenat2 = withoutOpenat2;
    options.environment = {{"LD_PRELOAD", TAGMIX_RENAME_ON_OPEN},
                           {"SWAP_ON_OPEN_NAME", "$BBS$.CTL"},
                           {"SWAP_ON_OPEN_FIRST", board.string()},
                           {"SWAP_ON_OPEN_SECOND", InDirectory("flip").string()}};
    ChildResult run = Start(options);
    EXPECT_TRUE(fs::is_symlink(board)) << "the library never swapped the folders";
    EXPECT_EQ(75, run.exitStatus);
    EXPECT_EQ(RefusedConsole(kOutputPath), run.standardOutput);
    EXPECT_EQ(FailureLine("{dos}\\board\\$BBS$.CTL ({host}/board/$BBS$.CTL): opening for "
                          "writing: LINK"),
              run.standardError);
    EXPECT_FALSE(fs::exists(InDirectory("flip") / "$BBS$.CTL"));
    ExpectRootsFilesUntouched();
  }
#endif
}

}  // namespace
}  // namespace tagmix::test
