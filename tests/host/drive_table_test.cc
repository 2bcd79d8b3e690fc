/*
 * Checks how a DriveTable works out the current drive and the current directory of each mapped
 * letter. It is built from the mapped drives, the host's working directory and the host's own
 * drive letter, with an optional comparison for path components. The first test runs a table of
 * cases and probes the whole alphabet, the second looks at the entries Find returns, and the last
 * replaces the comparison.
 */
#include "host/drive_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"

namespace tagmix::test {
namespace {

// Directories are lists of components from the host's root down. Each of these three lies one
// level below the one before, which lets the rows nest drives and working directories.
const HostDirectory kDos = {"home", "sysop", "dos"};
const HostDirectory kBbs = {"home", "sysop", "dos", "BBS"};
const HostDirectory kMail = {"home", "sysop", "dos", "BBS", "Mail"};

// The members after the name are the constructor's arguments, followed by the expected answers. An
// empty wantDrive means that there is no current drive.
struct Case {
  const char* name;
  std::vector<MappedDrive> drives;
  std::optional<HostDirectory> workingDirectory;
  std::optional<char> ownDrive;
  std::optional<char> wantDrive;
  // The current directory of each mapped drive; a letter missing from this
  // map must be unmapped.
  std::map<char, std::string> wantDirectories;
};

// Among the ready drives whose root begins the working directory, the one with the longest root is
// current, and of equal roots the first letter. With C on dos and D on dos/BBS, working in
// dos/BBS/Mail gives D at "\\Mail" and leaves C at "\\". If no drive holds the directory, the
// host's own letter is current, but not when that letter is mapped: it then stands for another
// place, and there is no current drive.
TEST(DriveTableTest, DecidesTheCurrentDriveAndEachMappedDrivesDirectory) {
  const Case kCases[] = {
      {"no map: the host's own drive", {}, kMail, 'C', 'C', {}},
      {"the working directory is the mapped root", {{'C', kDos}}, kDos, 'C', 'C', {{'C', "\\"}}},
      {"below the mapped root, spelled as the host has it",
       {{'C', kDos}},
       kMail,
       'C',
       'C',
       {{'C', "\\BBS\\Mail"}}},
      {"the host's root mapped",
       {{'C', HostDirectory{}}},
       kBbs,
       'C',
       'C',
       {{'C', "\\home\\sysop\\dos\\BBS"}}},
      // The deeper drive holds the working directory; the other sits at its root.
      {"nested drives",
       {{'C', kDos}, {'D', kBbs}},
       kMail,
       'C',
       'D',
       {{'C', "\\"}, {'D', "\\Mail"}}},
      {"nested drives, the outer one holding",
       {{'C', kBbs}, {'D', kDos}},
       HostDirectory{"home", "sysop", "dos", "FD"},
       'C',
       'D',
       {{'C', "\\"}, {'D', "\\FD"}}},
      {"two letters on one directory: the first in the alphabet",
       {{'E', kBbs}, {'D', kBbs}},
       kMail,
       'C',
       'D',
       {{'D', "\\Mail"}, {'E', "\\"}}},
      // Compared by components: "dos" does not hold "dosemu".
      {"a root that is only a prefix of a component",
       {{'D', kDos}},
       HostDirectory{"home", "sysop", "dosemu"},
       'C',
       'C',
       {{'D', "\\"}}},
      {"outside every mapped drive: the host's own drive",
       {{'D', kDos}},
       HostDirectory{"tmp"},
       'C',
       'C',
       {{'D', "\\"}}},
      {"outside every mapped drive, the host's own letter mapped",
       {{'C', kDos}},
       HostDirectory{"tmp"},
       'C',
       std::nullopt,
       {{'C', "\\"}}},
      // A drive that is not ready holds nothing, but its letter is still mapped.
      {"a drive not ready", {{'D', std::nullopt}}, kDos, 'C', 'C', {{'D', "\\"}}},
      {"the host's own letter not ready",
       {{'C', std::nullopt}},
       kDos,
       'C',
       std::nullopt,
       {{'C', "\\"}}},
      {"no working directory", {{'D', HostDirectory{}}}, std::nullopt, 'C', 'C', {{'D', "\\"}}},
      {"the working directory on no drive of the host",
       {{'D', kDos}},
       HostDirectory{"tmp"},
       std::nullopt,
       std::nullopt,
       {{'D', "\\"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DriveTable table(c.drives, c.workingDirectory, c.ownDrive);
    EXPECT_EQ(c.wantDrive, table.CurrentDrive());
    // Trying all 26 letters also catches a letter that is mapped though the row doesn't list it.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      SCOPED_TRACE(std::string("drive ") + letter);
      auto want = c.wantDirectories.find(letter);
      if (want == c.wantDirectories.end()) {
        EXPECT_EQ(nullptr, table.Find(letter));
        EXPECT_EQ(std::nullopt, table.CurrentDirectory(letter));
        continue;
      }
      // Stops the test before the next line would follow a null pointer.
      ASSERT_NE(nullptr, table.Find(letter));
      EXPECT_EQ(letter, table.Find(letter)->letter);
      EXPECT_EQ(want->second, table.CurrentDirectory(letter));
    }
  }
}

TEST(DriveTableTest, FindGivesTheRootAsTheHostResolvedIt) {
  DriveTable table({{'C', kDos}, {'Z', std::nullopt}}, kMail, 'C');
  ASSERT_NE(nullptr, table.Find('C'));
  EXPECT_EQ(kDos, table.Find('C')->root);
  // A drive that is not ready still has an entry, with an empty root. Callers can so tell it from
  // an unmapped letter, for which Find gives null.
  ASSERT_NE(nullptr, table.Find('Z'));
  EXPECT_EQ(std::nullopt, table.Find('Z')->root);
  // Letters are matched exactly, so a lower-case letter finds nothing even though C is mapped.
  EXPECT_EQ(nullptr, table.Find('c'));
  EXPECT_EQ(nullptr, table.Find(':'));
}

TEST(DriveTableTest, AHostWithItsOwnComparisonKeepsTheWorkingDirectorysSpelling) {
  SameComponent caseBlind = [](std::string_view a, std::string_view b) {
    return EqualIgnoringAsciiCase(a, b);
  };
  const HostDirectory root = {"C:", "DOS"};
  const HostDirectory working = {"c:", "dos", "Bbs"};
  // By default components must match in case, so "C:" does not hold "c:". The host's own C can't
  // step in either, since that letter is mapped, and no drive is current.
  EXPECT_EQ(std::nullopt, DriveTable({{'C', root}}, working, 'C').CurrentDrive());
  DriveTable table({{'C', root}}, working, 'C', caseBlind);
  EXPECT_EQ('C', table.CurrentDrive());
  // The directory is what follows the root's two components in the working directory, in that
  // list's own spelling; the comparison decides the match and changes no letters.
  EXPECT_EQ("\\Bbs", table.CurrentDirectory('C'));
}

}  // namespace
}  // namespace tagmix::test
