#include "host/windows_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/host_contract.h"
#include "support/real_files_scratch.h"
#include "support/scoped_temp_dir.h"
#include "textio/code_page_437.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";

// Three folders of 100 characters each in `parent`, the deepest holding
// BBS.CTL, made through their "\\?\" form, for which no length limit
// applies, and removed the same way, level by level (neither remove_all nor
// a directory iterator takes that form).
class LongFolder {
 public:
  LongFolder(const fs::path& parent, std::string_view controlFile)
      : top_(std::wstring(kLongPathPrefix) + (parent / std::string(100, 'D')).wstring()),
        path_(top_ / std::string(100, 'D') / std::string(100, 'D')) {
    fs::create_directories(path_);
    WriteWholeFile(path_ / "BBS.CTL", controlFile);
  }
  ~LongFolder() {
    std::error_code ignored;
    fs::remove(path_ / "BBS.CTL", ignored);
    for (fs::path level = path_; level != top_.parent_path(); level = level.parent_path()) {
      fs::remove(level, ignored);
    }
  }
  LongFolder(const LongFolder&) = delete;
  LongFolder& operator=(const LongFolder&) = delete;

  /// The deepest folder, in its "\\?\" form.
  const fs::path& path() const { return path_; }

 private:
  fs::path top_;
  fs::path path_;
};

// A letter with no drive on this system.
char MissingDrive(WindowsHost& host) {
  for (char letter = 'Y'; letter > 'C'; --letter) {
    if (!host.CurrentDirectory(letter)) return letter;
  }
  ADD_FAILURE() << "every letter has a drive";
  return 'Z';
}

INSTANTIATE_TEST_SUITE_P(WindowsHost, HostContractTest,
                         ::testing::Values(HostUnderContract{
                             "WindowsHost", []() -> std::unique_ptr<HostScratch> {
                               auto host =
                                   std::make_unique<WindowsHost>(std::vector<DriveVariable>{});
                               char missing = MissingDrive(*host);
                               return std::make_unique<RealFilesScratch>(
                                   std::move(host),
                                   [](const fs::path& path) { return path.string(); }, missing);
                             }}));

// Real files in a fresh directory of the system's temporary directory, which
// names its own drive ("C:\users\...\Temp\..."), so its path is a full DOS
// path as it stands.
class WindowsHostTest : public ::testing::Test {
 protected:
  void SetUp() override { savedDirectory_ = fs::current_path(); }
  void TearDown() override { fs::current_path(savedDirectory_); }

  std::string InDir(std::string_view tail) const { return dir_.string() + std::string(tail); }

  std::string ReadAll(WindowsHost& host, Handle handle) {
    std::string bytes;
    char buffer[7];
    for (;;) {
      TransferResult got = host.Read(handle, buffer, sizeof buffer);
      EXPECT_EQ(Fault::kNone, got.fault) << FaultName(got.fault);
      if (got.count == 0 || got.fault != Fault::kNone) return bytes;
      bytes.append(buffer, got.count);
    }
  }

  std::string ReadByHost(WindowsHost& host, const std::string& fullPath) {
    OpenResult opened = host.OpenForReading(fullPath);
    EXPECT_EQ(Fault::kNone, opened.fault) << fullPath << ": " << FaultName(opened.fault);
    if (!opened.ok()) return "<not opened>";
    std::string bytes = ReadAll(host, opened.handle);
    EXPECT_EQ(Fault::kNone, host.Close(opened.handle));
    return bytes;
  }

  fs::path savedDirectory_;
  ScopedTempDir temp_;
  fs::path dir_ = temp_.path();
  WindowsHost host_{std::vector<DriveVariable>{}};
};

// The output shares only reading: a second writer (a second run at once)
// meets a sharing violation, even when it found the file missing and so
// creates it, and a reader that shares everything, as the inputs are opened,
// still gets in. Once the first has let go, a file created in the meantime
// is opened and cut off.
TEST_F(WindowsHostTest, TheOutputSharesReadingOnly) {
  const std::string output = InDir("\\$BBS$.CTL");
  OpenResult first = host_.CreateNewFile(output);
  ASSERT_TRUE(first.ok()) << FaultName(first.fault);
  ASSERT_EQ(Fault::kNone, host_.Write(first.handle, "held", 4).fault);

  WindowsHost second{std::vector<DriveVariable>{}};
  EXPECT_EQ(Fault::kSharingViolation, second.OpenForWriting(output).fault);
  EXPECT_EQ(Fault::kSharingViolation, second.CreateNewFile(output).fault);
  EXPECT_EQ("held", ReadByHost(second, output));

  EXPECT_EQ(Fault::kNone, host_.Close(first.handle));
  OpenResult after = second.CreateNewFile(output);
  ASSERT_TRUE(after.ok()) << FaultName(after.fault);
  EXPECT_EQ(Fault::kNone, second.Write(after.handle, "new", 3).fault);
  EXPECT_EQ(Fault::kNone, second.Close(after.handle));
  EXPECT_EQ("new", ReadWholeFile(dir_ / "$BBS$.CTL"));
}

// Through "\\?\" paths a device's name is an ordinary file's, as on Linux.
// (The C++ library's own calls would take the names for the devices, so the
// directory listing is what shows that the file is there.)
TEST_F(WindowsHostTest, DeviceNamesAreOrdinaryFileNames) {
  for (const char* name : {"NUL", "CON", "AUX", "PRN", "COM3", "LPT1.TXT"}) {
    SCOPED_TRACE(name);
    const std::string path = InDir("\\") + name;
    OpenResult created = host_.CreateNewFile(path);
    ASSERT_TRUE(created.ok()) << FaultName(created.fault);
    EXPECT_FALSE(host_.IsCharacterDevice(created.handle));
    ASSERT_EQ(Fault::kNone, host_.Write(created.handle, name, std::strlen(name)).fault);
    ASSERT_EQ(Fault::kNone, host_.Close(created.handle));
    EXPECT_EQ(name, ReadByHost(host_, path));
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      entries.push_back(entry.path().filename().string());
    }
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), name));
    // Gone again by its "\\?\" path, before the directory is cleaned up by
    // plain names.
    EXPECT_TRUE(fs::remove(fs::path(R"(\\?\)" + path)));
  }
}

// The current drive and directory are the working directory's.
TEST_F(WindowsHostTest, DrivesAreTheSystemsDrives) {
  fs::current_path(dir_);
  WindowsHost host{std::vector<DriveVariable>{}};
  const std::string working = dir_.string();
  EXPECT_EQ(working[0], host.CurrentDrive());
  EXPECT_EQ(working.substr(2), host.CurrentDirectory(working[0]));
  EXPECT_TRUE(host.Facts().currentDirectoryOnDrive);
}

// A mapped drive replaces the real one of its letter: it is current when it
// holds the working directory, a missing directory is a drive that is not
// ready, and a map that names the working directory's own letter without
// holding it leaves the run on no drive.
TEST_F(WindowsHostTest, TheDriveMapReplacesTheRealDrives) {
  fs::create_directories(dir_ / "dos" / "BBS");
  WriteWholeFile(dir_ / "dos" / "BBS" / "BBS.CTL", "board");
  fs::current_path(dir_ / "dos" / "BBS");
  const std::string own(1, dir_.string()[0]);

  WindowsHost mapped({{'D', (dir_ / "dos").string()},
                      {'F', (dir_ / "dos" / "BBS" / "BBS.CTL").string()},
                      {'M', (dir_ / "missing").string()}});
  EXPECT_EQ('D', mapped.CurrentDrive());
  EXPECT_EQ("\\BBS", mapped.CurrentDirectory('D'));
  EXPECT_EQ("board", ReadByHost(mapped, "D:\\BBS\\BBS.CTL"));
  EXPECT_EQ("board", ReadByHost(mapped, "D:\\bbs\\bbs.ctl"));
  EXPECT_EQ("\\", mapped.CurrentDirectory('M'));
  EXPECT_EQ(Fault::kNotReady, mapped.OpenForReading("M:\\BBS.CTL").fault);
  // A failure there gives the system's reason for the directory, and names
  // where the directory the map names would lead.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, mapped.OpenForReading("M:\\BBS.CTL").fault.systemError());
  EXPECT_EQ(ERROR_DIRECTORY, mapped.OpenForReading("F:\\BBS.CTL").fault.systemError());
  EXPECT_EQ((dir_ / "missing" / "BBS.CTL").string(), mapped.HostPathName("M:\\BBS.CTL"));

  WindowsHost elsewhere({{own[0], (dir_ / "missing").string()}});
  EXPECT_FALSE(elsewhere.Facts().currentDirectoryOnDrive);
}

// A mapped folder is found by its full path and its identity, never by the
// path the system has for an open handle, which wine cannot give from 272
// characters on: a folder of any length that the system opens is a drive, a
// missing one is a drive that is not ready, and a folder spelled otherwise
// than the working directory spells it (a short name) still holds it.
TEST_F(WindowsHostTest, AMappedFolderIsFoundWhateverItsLength) {
  LongFolder longFolder(dir_, "board");
  const fs::path folder = longFolder.path().wstring().substr(kLongPathPrefix.size());
  ASSERT_GT(folder.wstring().size(), 300u);
  WindowsHost host({{'X', folder.string()}, {'M', (folder / "missing").string()}});
  EXPECT_EQ("board", ReadByHost(host, "X:\\BBS.CTL"));
  EXPECT_EQ(Fault::kNotReady, host.OpenForReading("M:\\BBS.CTL").fault);

  const fs::path board = dir_ / (std::string(20, 'B') + ".DIR") / "BBS";
  fs::create_directories(board);
  WriteWholeFile(board / "BBS.CTL", "board");
  fs::current_path(board);
  std::wstring shortName(MAX_PATH, L'\0');
  const std::wstring longName = board.parent_path().wstring();
  shortName.resize(GetShortPathNameW(longName.c_str(), shortName.data(), MAX_PATH));
  ASSERT_FALSE(shortName.empty());
  ASSERT_NE(longName, shortName);
  WindowsHost shortly({{'D', fs::path(shortName).string()}});
  EXPECT_EQ('D', shortly.CurrentDrive());
  EXPECT_EQ("\\BBS", shortly.CurrentDirectory('D'));
  EXPECT_EQ("board", ReadByHost(shortly, "D:\\BBS\\BBS.CTL"));
}

// The console's display text spells a byte that is not shown as itself by
// its code page 437 glyph; the console shows the OEM code page's glyph for
// that byte, as MultiByteToWideChar gives it with MB_USEGLYPHCHARS.
TEST_F(WindowsHostTest, TheDisplayShowsEachByteAsItsOemGlyph) {
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 32 && byte <= 126) continue;
    SCOPED_TRACE(byte);
    char c = static_cast<char>(byte);
    wchar_t oem = 0;
    if (MultiByteToWideChar(CP_OEMCP, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &c, 1, &oem, 1) !=
        1) {
      continue;  // no glyph in this code page: the board's own stays
    }
    EXPECT_EQ(std::wstring(1, oem),
              host_.DisplayForm(CodePage437Glyph(static_cast<unsigned char>(byte))));
  }
}

// With code page 437, the glyphs of the board's screen, and the rest of the
// display text as it stands.
TEST_F(WindowsHostTest, TheDisplayTextKeepsTheBoardsGlyphs) {
  ASSERT_EQ(437u, GetOEMCP()) << "the suite runs with the OEM code page 437 (cmake/wine.cmake)";
  struct Case {
    const char* name;
    std::string text;
    std::wstring shown;
  };
  const Case kCases[] = {
      {"printable ASCII", " Az~", L" Az~"},
      {"line ends", "a b\r\n", L"a b\r\n"},
      {"control glyphs", "\u263a\u2022\u25d8\u2642\u2640\u2190",
       L"\u263a\u2022\u25d8\u2642\u2640\u2190"},
      {"DEL and high bytes", "\u2302\u00e9\u00a2\u2588\u00a0", L"\u2302\u00e9\u00a2\u2588\u00a0"},
      {"a broken sequence", "\xe2\x98", L"??"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown, host_.DisplayForm(c.text));
  }
}

}  // namespace
}  // namespace tagmix::test
