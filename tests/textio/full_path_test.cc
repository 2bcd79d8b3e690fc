/*
 * Checks how BuildFullPath turns a name as typed into a full DOS path, or into the code of the
 * rule it breaks. The drives and their current directories come from a lookup function passed in,
 * so no host is involved. Each case gives a name with the path and the code wanted, and a name
 * that fails must yield an empty path.
 */
#include "textio/full_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/raised_code.h"

namespace tagmix::test {
namespace {

// C is current, at \BBS; A at its root; D at a long, lower-case directory
// as a POSIX host may report it; no drive Q.
const std::string kLongDirectory = "\\" + std::string(200, 'd') + "\\Long Name.tar.gz";

// Directories start with a backslash and carry no drive letter. No value means that the drive has
// no current directory, which fails a relative name with 68; an absolute name on such a drive
// still passes.
std::optional<std::string> TestDirectories(char drive) {
  static const std::map<char, std::string> directories = {
      {'C', "\\BBS"}, {'A', "\\"}, {'D', kLongDirectory}};
  auto found = directories.find(drive);
  if (found == directories.end()) return std::nullopt;
  return found->second;
}

// With C as the current drive, a name without a drive letter is resolved there.
FullPathResult Build(std::string_view name) { return BuildFullPath(name, 'C', TestDirectories); }

// 13 components of eight letters: with "C:\" and the separators, 120
// characters before the last component.
std::string ThirteenComponents() {
  std::string path;
  for (int i = 0; i < 13; ++i) path += "ABCDEFGH\\";
  return path;
}

struct NameCase {
  const char* label;
  std::string name;
  std::string wantPath;  // empty when the name fails
  std::int16_t wantCode;
};

TEST(BuildFullPathTest, AppliesTheNameRules) {
  // The length limit counts the drive and root, 3 characters, plus the name as given, but not the
  // current directory. Thirteen components take 117 characters and ABCDE.GHI takes 9, so 3 + 117 +
  // 9 = 129 passes, even as a relative name whose path under \BBS comes to 133. One letter more
  // makes 130 and gives 64. This is also why the directory of over 200 characters on D is
  // accepted.
  const NameCase cases[] = {
      {"relative to the current directory", "areas.bbs", "C:\\BBS\\AREAS.BBS", 0},
      {"parent of the current directory", "..\\AREAS.BBS", "C:\\AREAS.BBS", 0},
      {"other drive, absolute", "A:\\X.BBS", "A:\\X.BBS", 0},
      {"other drive, relative, lower case", "a:x.bbs", "A:\\X.BBS", 0},
      {"slashes separate too", "C:/bbs/Areas.Bbs", "C:\\BBS\\AREAS.BBS", 0},
      {"dot is dropped", ".\\X\\.\\Y", "C:\\BBS\\X\\Y", 0},
      {"ninth character begins the extension", "AREASLIST", "C:\\BBS\\AREASLIS.T", 0},
      {"no limit on the extension", "ABCDEFGHIJKL", "C:\\BBS\\ABCDEFGH.IJKL", 0},
      {"empty extension", "NAME.", "C:\\BBS\\NAME", 0},
      {"extension only", ".BBS", "C:\\BBS\\.BBS", 0},
      {"blank is ordinary", "A B", "C:\\BBS\\A B", 0},
      {"bytes above 127 stay", "x\xe4", "C:\\BBS\\X\xe4", 0},
      {"doubled separator", "\\BBS\\\\X", "C:\\BBS\\X", 0},
      {"root", "\\", "C:\\", 0},
      {"drive alone is its current directory", "C:", "C:\\BBS", 0},
      {"absolute on a missing drive is not checked", "Q:\\X", "Q:\\X", 0},
      {"long current directory kept as given", "D:areas.bbs", "D:" + kLongDirectory + "\\AREAS.BBS",
       0},
      {"dot dot drops a current-directory component", "D:..\\x",
       "D:\\" + std::string(200, 'd') + "\\X", 0},

      {"two extensions after the ninth character", "AREASLIST.BBS", "", 64},
      {"second dot", "A.B.C", "", 64},
      {"three dots", "...\\X", "", 64},
      {"dot dot and more", "..X", "", 64},
      {"dot dot above the root", "..\\..\\X", "", 64},
      {"dot dot at an absolute root", "A:\\..\\X", "", 64},
      {"star", "*.BBS", "", 64},
      {"question mark", "A?.BBS", "", 64},
      {"plus", "A+B.BBS", "", 64},
      {"comma", "A,B", "", 64},
      {"semicolon", "A;B", "", 64},
      {"less than", "A<B", "", 64},
      {"equals", "A=B", "", 64},
      {"greater than", "A>B", "", 64},
      {"open bracket", "A[B", "", 64},
      {"close bracket", "A]B", "", 64},
      {"bar", "A|B", "", 64},
      {"double quote", "A\"B", "", 64},
      {"control character",
       "A\x01"
       "B",
       "", 64},
      {"colon inside the name", "AB:C", "", 64},
      {"colon after a non-letter", "1:X", "", 64},
      {"colon after the drive's colon", "C::X", "", 64},
      {"relative on a drive with no current directory", "Q:X", "", 68},

      {"129 characters", "\\" + ThirteenComponents() + "ABCDE.GHI",
       "C:\\" + ThirteenComponents() + "ABCDE.GHI", 0},
      {"130 characters", "\\" + ThirteenComponents() + "ABCDEF.GHI", "", 64},
      {"129 counted on a relative name", ThirteenComponents() + "ABCDE.GHI",
       "C:\\BBS\\" + ThirteenComponents() + "ABCDE.GHI", 0},
      {"130 counted on a relative name", ThirteenComponents() + "ABCDEF.GHI", "", 64},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.label);
    FullPathResult got = Build(c.name);
    EXPECT_EQ(c.wantPath, got.path);
    // Path and code are both checked in every case, so a failure that leaves a half-built path
    // behind is caught, as is a path returned along with a code.
    EXPECT_EQ(c.wantCode, Raised(got.code));
  }
}

}  // namespace
}  // namespace tagmix::test
