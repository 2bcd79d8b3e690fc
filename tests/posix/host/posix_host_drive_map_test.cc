// The drive map on the POSIX host: real directories, links and a working
// directory of the process, resolved once when the host is built.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/posix_host.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// Lays out real directories to map drives onto: `dos` with `BBS/Mail` and `FD`, `d`, a link to
// `dos`, and a plain file that cannot serve as a drive. File names mix the letter case on purpose
// of the matching tests.
class PosixHostDriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dos_ / "BBS" / "Mail");
    fs::create_directories(dos_ / "FD");
    fs::create_directory(dir_ / "d");
    WriteWholeFile(dos_ / "FD" / "Areas.bbs", "areas");
    WriteWholeFile(dos_ / "BBS" / "BBS.CTL", "control");
    WriteWholeFile(dir_ / "d" / "NODES.TXT", "nodes");
    WriteWholeFile(dir_ / "plain", "a file, not a directory");
    // The target is relative and so resolves from the link's own directory, whatever the working
    // directory is.
    fs::create_directory_symlink("dos", dir_ / "link");
  }
  // The working directory belongs to the whole process; without this the next test would start in
  // a directory of this one.
  void TearDown() override { fs::current_path(savedDirectory_); }

  // A host built in `working` with the map; the directories as given.
  std::unique_ptr<PosixHost> HostIn(const fs::path& working,
                                    const std::vector<DriveVariable>& map) {
    // Must come before the host is built: relative map entries and the current drive are resolved
    // from the working directory at that moment.
    fs::current_path(working);
    return std::make_unique<PosixHost>(0, nullptr, map);
  }

  // Gives a file's bytes or, when the open fails, the fault's name in <>, so that one expected
  // string covers both outcomes. A single read of 64 bytes is enough for the short files of SetUp.
  std::string Read(PosixHost& host, const std::string& fullPath) {
    OpenResult opened = host.OpenForReading(fullPath);
    if (!opened.ok()) return std::string("<") + std::string(FaultName(opened.fault)) + ">";
    std::string bytes(64, '\0');
    TransferResult got = host.Read(opened.handle, bytes.data(), bytes.size());
    EXPECT_EQ(Fault::kNone, host.Close(opened.handle));
    bytes.resize(got.count);
    return bytes;
  }

  // Initialised in the order declared: the working directory is noted first, and `dir_` needs
  // `temp_` as `dos_` needs `dir_`.
  fs::path savedDirectory_ = fs::current_path();
  ScopedTempDir temp_;
  fs::path dir_ = fs::canonical(temp_.path());
  fs::path dos_ = dir_ / "dos";
};

TEST_F(PosixHostDriveMapTest, TheDriveHoldingTheWorkingDirectoryIsCurrent) {
  struct Case {
    const char* name;
    std::vector<DriveVariable> map;
    fs::path working;
    std::optional<char> wantDrive;              // none: the run stops at start
    std::map<char, std::string> wantDirectory;  // of the mapped drives
  };
  // In the nested case `dos/BBS/Mail` lies below both C: (`dos`) and D: (`dos/BBS`). The deeper D:
  // wins and keeps the rest, "\Mail", while C: stands at its root. In the relative case "../.."
  // leads from `dos/BBS/Mail` to `dos`, which leaves "\BBS\Mail".
  const std::string dos = dos_.string();
  const Case kCases[] = {
      {"C: below its directory", {{'C', dos}}, dos_ / "BBS" / "Mail", 'C', {{'C', "\\BBS\\Mail"}}},
      {"nested: the deeper drive",
       {{'C', dos}, {'D', dos + "/BBS"}},
       dos_ / "BBS" / "Mail",
       'D',
       {{'C', "\\"}, {'D', "\\Mail"}}},
      {"a directory through a link",
       {{'C', (dir_ / "link").string()}},
       dos_ / "BBS",
       'C',
       {{'C', "\\BBS"}}},
      {"a relative directory, from the working directory",
       {{'C', "../.."}},
       dos_ / "BBS" / "Mail",
       'C',
       {{'C', "\\BBS\\Mail"}}},
      {"a trailing slash and a dot", {{'C', dos + "/./"}}, dos_, 'C', {{'C', "\\"}}},
      // Not ready drives hold nothing; the host's own C: stays current.
      {"a missing directory", {{'D', (dir_ / "none").string()}}, dos_, 'C', {{'D', "\\"}}},
      {"a file for a directory", {{'D', (dir_ / "plain").string()}}, dos_, 'C', {{'D', "\\"}}},
      {"outside the map, C: mapped",
       {{'C', (dir_ / "d").string()}},
       dos_,
       std::nullopt,
       {{'C', "\\"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PosixHost> host = HostIn(c.working, c.map);
    // False only where C: is mapped away from the working directory, so that no drive holds it; no
    // current drive is expected then.
    EXPECT_EQ(c.wantDrive.has_value(), host->Facts().currentDirectoryOnDrive);
    if (c.wantDrive) {
      EXPECT_EQ(*c.wantDrive, host->CurrentDrive());
    }
    for (const auto& [letter, want] : c.wantDirectory) {
      EXPECT_EQ(want, host->CurrentDirectory(letter)) << "drive " << letter;
    }
    // E: is in none of the maps, so it has no directory at all, unlike a drive that is not ready,
    // which reports its root.
    EXPECT_EQ(std::nullopt, host->CurrentDirectory('E'));
  }
}

TEST_F(PosixHostDriveMapTest, TheHostsOwnCKeepsTheWorkingDirectoryWhenAnotherDriveIsCurrent) {
  std::unique_ptr<PosixHost> host = HostIn(dos_ / "BBS", {{'D', dos_.string()}});
  EXPECT_EQ('D', host->CurrentDrive());
  // An unmapped C: covers the whole host tree, so its directory is the full host path with the
  // separators turned.
  std::string own = (dos_ / "BBS").string();
  std::replace(own.begin(), own.end(), '/', '\\');
  EXPECT_EQ(own, host->CurrentDirectory('C'));
  EXPECT_EQ("control", Read(*host, "C:" + own + "\\BBS.CTL"));
}

TEST_F(PosixHostDriveMapTest, FullPathsLeadBelowTheMappedDirectories) {
  std::unique_ptr<PosixHost> host = HostIn(dos_ / "BBS", {{'C', (dir_ / "link").string()},
                                                          {'D', (dir_ / "d").string()},
                                                          {'N', (dir_ / "none").string()}});
  struct Case {
    const char* name;
    std::string fullPath;
    const char* want;  // the bytes read, or the fault in <>
  };
  // C: leads through the link, so "C:\FD\AREAS.BBS" ends at `dos/FD/Areas.bbs`. A drive whose
  // directory is missing answers "not ready", a letter outside the map "path not found".
  const Case kCases[] = {
      {"C:, letter case matched as on the host's own drive", "C:\\FD\\AREAS.BBS", "areas"},
      {"D:", "D:\\NODES.TXT", "nodes"},
      {"the host's own C: is hidden", "C:" + dir_.string() + "\\d\\NODES.TXT", "<path not found>"},
      {"a drive not ready", "N:\\ANY.TXT", "<not ready>"},
      {"an unmapped letter", "E:\\NODES.TXT", "<path not found>"},
      {"a missing file", "D:\\NONE.TXT", "<file not found>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Read(*host, c.fullPath));
  }

  OpenResult created = host->CreateNewFile("D:\\NEW.TXT");
  ASSERT_TRUE(created.ok()) << FaultName(created.fault);
  // The file gets the name as spelled, and the lower-case path must still find that same file.
  EXPECT_EQ(host->IdentifyHandle(created.handle), host->IdentifyPath("D:\\new.txt"));
  EXPECT_EQ(Fault::kNone, host->Close(created.handle));
  EXPECT_TRUE(fs::exists(dir_ / "d" / "NEW.TXT"));
  EXPECT_EQ(Fault::kNotReady, host->CreateNewFile("N:\\NEW.TXT").fault);
  EXPECT_EQ(std::nullopt, host->IdentifyPath("N:\\NEW.TXT"));
}

}  // namespace
}  // namespace tagmix::test
