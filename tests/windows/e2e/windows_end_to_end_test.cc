// The built tagmix.exe on real files, started as Windows starts programs:
// the raw command line, real drive letters, the system's per-drive
// directories, the drive map and the sharing modes.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/banner.h"
#include "support/child_process.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

const std::string kAreaList = "origin line\r\nC:\\MSG\\FOO FOO 1:1/1\r\n";
const std::string kControlFile = "; board\r\nMESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";
const std::string kOutput =
    "; board\r\nMESSAGE AREAS\r\nAREA\t0020\tFOO\r\n%\r\n\tECHOMAIL\tFOO\r\n"
    "\tACCESS PRIV\tSysop\r\n\tEDIT PRIV\tSysop\r\n\tPEEK PRIV\tSysop\r\n\tPATH\tC:\\MSG\\FOO\r\n"
    "%\r\n\tSCAN\t1:1/1\r\n%\r\nEND AREA\r\n%\r\n%\r\nEND MESSAGE SECTION\r\n";
const std::string kCount = "TOTAL ECHOS =  1 \r\n";
const std::string kUnknown = "** ERROR - Unknown Error.  ('Beta' write some new code...)\r\n";
const std::string kNotFound = "** ERROR - File or path not found\r\n";
const std::string kInvalidName = "** ERROR - Invalid file name\r\n";

std::string Added(const std::string& controlFile) {
  return "Echo FOO not in " + controlFile + " - Adding area\r\n";
}

std::string Capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A fresh directory on Z:, the build machine's root under wine, with a name
// that keeps the DOS name rules (T and seven digits), removed at the end.
class ScopedDirectoryOnZ {
 public:
  ScopedDirectoryOnZ() {
    std::random_device random;
    do {
      path_ = fs::path("Z:\\tmp") / ("T" + std::to_string(1000000 + random() % 9000000));
    } while (!fs::create_directory(path_));
  }
  ~ScopedDirectoryOnZ() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A board in a scratch directory on drive C: (the system's temporary
// directory), and a second scratch directory on the drive Z: that wine makes
// of the build machine's root.
class WindowsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(dir_ / "AREAS.BBS", kAreaList);
    WriteWholeFile(dir_ / "BBS.CTL", kControlFile);
    WriteWholeFile(other_.path() / "Areas.Bbs", kAreaList);
  }

  ChildOptions Options(const fs::path& working, std::vector<std::string> arguments,
                       std::map<std::string, std::string> environment = {}) {
    ChildOptions options;
    const std::u8string utf8 = working.u8string();
    options.workingDirectory.assign(utf8.begin(), utf8.end());
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    return options;
  }

  ChildResult Run(const ChildOptions& options) {
    ChildResult run = RunChild(TAGMIX_BINARY, options);
    EXPECT_EQ("", run.setupFailure);
    return run;
  }

  ScopedTempDir temp_;
  fs::path dir_ = temp_.path();
  ScopedDirectoryOnZ other_;
};

// The command tail is the command line after the program's name as typed:
// blanks in front are dropped by the tail's own rule, a quote is part of
// the name and a trailing blank, as a batch file's "> NUL" leaves one, is
// ignored.
TEST_F(WindowsEndToEndTest, TheCommandTailIsTheRawCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string console;
  };
  const std::string usage =
      "Error on Command Line...\r\n\r\nCommand line is as follows...\r\n\r\n"
      "TAGMIX -aAREAS.BBS -bBBS.CTL\r\n";
  const std::string help = OnConsole(kHelpText);
  const Case kCases[] = {
      {"blanks in front", {"   -aareas.bbs", "-bbbs.ctl"}, 0, kCount + Added("BBS.CTL")},
      {"a quoted name", {"\"-aareas.bbs\""}, 2, usage},
      {"a trailing blank", {"-aareas.bbs "}, 0, kCount + Added("BBS.CTL")},
      {"/? alone", {"/?"}, 0, help},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "$BBS$.CTL");
    ChildResult run = Run(Options(dir_, c.arguments));
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + c.console, run.standardOutput);
  }
}

// Names on the command line are bytes of the OEM code page (437 here): 0x8E
// is the system's "\u00c4", and the console repeats the byte as it was typed.
TEST_F(WindowsEndToEndTest, NamesPassThroughTheOemCodePage) {
  fs::rename(dir_ / "AREAS.BBS", dir_ / L"\u00c4REAS.BBS");
  fs::rename(dir_ / "BBS.CTL", dir_ / L"\u00c4.CTL");
  ChildResult run = Run(Options(dir_, {"-a\x8eREAS.BBS", "-b\x8e.CTL"}));
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(kBanner + kCount + Added("\x8e.CTL"), run.standardOutput);
  EXPECT_EQ(kOutput, ReadWholeFile(dir_ / "$BBS$.CTL"));
}

// A character that the OEM code page lacks has no byte to stand for it, so
// the name is invalid: it never becomes a look-alike ("a", "A", a real
// backslash) that reaches a file it does not spell. A character that the
// code page has ("\u00e9", byte 0x82) is the byte, as before.
TEST_F(WindowsEndToEndTest, ACharacterTheOemCodePageLacksMakesTheNameInvalid) {
  WriteWholeFile(dir_ / "A.CTL", kControlFile);
  WriteWholeFile(dir_ / L"\u00e9.CTL", kControlFile);
  fs::create_directory(dir_ / "B");
  struct Case {
    const char* name;
    std::string controlFile;
    int status;
    std::string console;
  };
  const Case kCases[] = {
      {"a with macron", "-b\u0101.CTL", 64, kCount + kInvalidName},
      {"full-width A", "-b\uff21.CTL", 64, kCount + kInvalidName},
      {"full-width backslashes", "-b\uff22\uff3c..\uff3cA.CTL", 64, kCount + kInvalidName},
      {"e with acute, in code page 437", "-b\u00e9.CTL", 0, kCount + Added("\x82.CTL")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "$BBS$.CTL");
    ChildOptions options = Options(dir_, {c.controlFile});
    options.argumentsInUtf8 = true;
    ChildResult run = Run(options);
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + c.console, run.standardOutput);
    if (c.status == 0) {
      EXPECT_EQ(kOutput, ReadWholeFile(dir_ / "$BBS$.CTL"));
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "$BBS$.CTL"));
    }
  }
}

// The working directory's components are the system's own: a character that
// the OEM code page lacks ("\u20ac") stays, and however long they are, they
// never count against the length limit of a name.
TEST_F(WindowsEndToEndTest, TheWorkingDirectoryIsKeptAsTheSystemGivesIt) {
  const fs::path board = dir_ / (L"\u20ac " + std::wstring(150, L'x'));
  fs::create_directory(board);
  fs::copy_file(dir_ / "AREAS.BBS", board / "AREAS.BBS");
  fs::copy_file(dir_ / "BBS.CTL", board / "BBS.CTL");
  ChildResult run = Run(Options(board, {}));
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(kBanner + kCount + Added("BBS.CTL"), run.standardOutput);
  EXPECT_EQ(kOutput, ReadWholeFile(board / "$BBS$.CTL"));
}

// Another drive's relative names count from the directory the system keeps
// for that drive (the "=Z:" variable); a letter with no drive is 68 for a
// relative name and 76 for an absolute one.
TEST_F(WindowsEndToEndTest, OtherDrivesAreTheSystemsDrives) {
  const std::string zDirectory = other_.path().string();
  struct Case {
    const char* name;
    std::string areaList;
    int status;
    std::string console;
  };
  const Case kCases[] = {
      {"per-drive directory", "-aZ:AREAS.BBS", 0, kCount + Added("BBS.CTL")},
      {"absolute on Z:", "-a" + zDirectory + "\\AREAS.BBS", 0, kCount + Added("BBS.CTL")},
      {"relative on no drive", "-aQ:AREAS.BBS", 68, kUnknown},
      {"absolute on no drive", "-aQ:\\AREAS.BBS", 76, kNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "$BBS$.CTL");
    ChildResult run = Run(Options(dir_, {c.areaList}, {{"=Z:", zDirectory}}));
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + c.console, run.standardOutput);
    EXPECT_EQ(c.status == 0 ? kOutput : "", ReadWholeFile(dir_ / "$BBS$.CTL"));
  }
}

// The drive map replaces the real drives. C: mapped to Z:\ makes the names of
// a Linux run work unchanged; the emulator's C: directory takes the old
// batch file's names as they stand.
TEST_F(WindowsEndToEndTest, TheDriveMapReplacesTheRealDrives) {
  const fs::path dos = other_.path() / "dos";
  fs::create_directories(dos / "BBS");
  fs::create_directories(dos / "FD");
  WriteWholeFile(dos / "FD" / "AREAS.BBS", kAreaList);
  WriteWholeFile(dos / "BBS" / "BBS.CTL", kControlFile);
  // The Linux name of the Z: directory, on a C: that is the machine's root.
  const std::string linuxName = "C:" + dos.string().substr(2);
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    std::string controlFile;
  };
  const Case kCases[] = {
      {"C: is the root, as on Linux",
       {{"TAGMIX_DRIVE_C", "Z:\\"}},
       {"-a" + linuxName + "\\FD\\AREAS.BBS", "-b" + linuxName + "\\BBS\\BBS.CTL"},
       Capitals(linuxName) + "\\BBS\\BBS.CTL"},
      {"the batch file's line",
       {{"TAGMIX_DRIVE_C", dos.string()}},
       {"-aC:\\FD\\AREAS.BBS", "-bC:\\BBS\\BBS.CTL"},
       "C:\\BBS\\BBS.CTL"},
      {"variable names are case-blind",
       {{"tagmix_drive_c", dos.string()}},
       {"-a..\\fd\\areas.bbs", "-bbbs.ctl"},
       "BBS.CTL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dos / "BBS" / "$BBS$.CTL");
    ChildResult run = Run(Options(dos / "BBS", c.arguments, c.environment));
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(kBanner + kCount + Added(c.controlFile), run.standardOutput);
    EXPECT_EQ(kOutput, ReadWholeFile(dos / "BBS" / "$BBS$.CTL"));
  }
}

// A start-up check that fails says which before it ends the run with 1: a
// run under wine that ends with 1 and prints nothing never ran, since wine
// itself ends with 1 when it cannot start a program (its server gone, say).
// Here the map names the working directory's own letter elsewhere, so the
// run cannot say where "$BBS$.CTL" belongs.
TEST_F(WindowsEndToEndTest, AFailedStartUpCheckSaysWhy) {
  const std::string own(1, dir_.string()[0]);
  ChildResult run = Run(Options(dir_, {}, {{"TAGMIX_DRIVE_" + own, other_.path().string()}}));
  EXPECT_EQ(1, run.exitStatus);
  EXPECT_EQ("\r\nCurrent directory is on no drive\r\n", run.standardOutput);
  EXPECT_FALSE(fs::exists(dir_ / "$BBS$.CTL"));
}

// A run that reads its control file from standard input holds "$BBS$.CTL"
// open while it waits; a second run in the same directory meets the
// sharing mode, fails with 70 and leaves the file alone.
TEST_F(WindowsEndToEndTest, ASecondRunAtOnceIsRefused) {
  ChildOptions firstOptions = Options(dir_, {"-bKYBD:"});
  firstOptions.standardInputHeldOpen = true;
  StartedChild first(TAGMIX_BINARY, firstOptions);
  const fs::path output = dir_ / "$BBS$.CTL";
  for (int wait = 0; wait < 600 && !fs::exists(output); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(output)) << "the first run never opened its output";

  ChildResult second = Run(Options(dir_, {}));
  EXPECT_EQ(70, second.exitStatus);
  EXPECT_EQ(kBanner + kCount + kUnknown, second.standardOutput);
  EXPECT_EQ("", ReadWholeFile(output));

  ChildResult run = first.Finish(kControlFile);
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(kBanner + kCount + Added("KYBD:"), run.standardOutput);
  EXPECT_EQ(kOutput, ReadWholeFile(output));
}

// Another program's open decides by its sharing mode. The inputs are opened
// sharing everything, so a mail processor that writes the area list and lets
// readers in never holds up a run; one that shares nothing, or a reader of
// the output that shares no writing, ends the run with 70.
TEST_F(WindowsEndToEndTest, FilesHeldByAnotherProgramMeetTheirSharingModes) {
  struct Case {
    const char* name;
    const char* file;
    DWORD access;
    DWORD sharing;
    int status;
    std::string console;
  };
  const Case kCases[] = {
      {"area list written, readers let in", "AREAS.BBS", GENERIC_WRITE, FILE_SHARE_READ, 0,
       kCount + Added("BBS.CTL")},
      {"area list shared with none", "AREAS.BBS", GENERIC_READ, 0, 70, kUnknown},
      {"control file shared with none", "BBS.CTL", GENERIC_READ, 0, 70, kCount + kUnknown},
      {"output read, no writer let in", "$BBS$.CTL", GENERIC_READ, FILE_SHARE_READ, 70,
       kCount + kUnknown},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "$BBS$.CTL");
    WriteWholeFile(dir_ / "$BBS$.CTL", "old");
    const std::wstring held = (dir_ / c.file).wstring();
    HANDLE handle = CreateFileW(held.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    ChildResult run = Run(Options(dir_, {}));
    CloseHandle(handle);
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(kBanner + c.console, run.standardOutput);
    EXPECT_EQ(c.status == 0 ? kOutput : "old", ReadWholeFile(dir_ / "$BBS$.CTL"));
  }
}

// A redirected standard output takes the bytes of a name unchanged, control
// and high bytes included: only the display shows glyphs.
TEST_F(WindowsEndToEndTest, ARedirectedConsoleTakesTheBytesUnchanged) {
  const std::string tag = "F\x01\x82\x1b[31mO";
  WriteWholeFile(dir_ / "AREAS.BBS", "origin line\r\nC:\\MSG\\FOO " + tag + " 1:1/1\r\n");
  ChildResult run = Run(Options(dir_, {}));
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(kBanner + kCount + "Echo " + tag + " not in BBS.CTL - Adding area\r\n",
            run.standardOutput);
}

// A failure's one line on standard error: its shape, since the system's
// words for its refusal are wine's here (and the host path is left out where
// it is the name itself). A good run writes nothing there.
TEST_F(WindowsEndToEndTest, AFailureWritesOneLineToStandardError) {
  ChildResult good = Run(Options(dir_, {}));
  EXPECT_EQ(0, good.exitStatus);
  EXPECT_EQ("", good.standardError);

  ChildResult missing = Run(Options(dir_, {"-bnone.ctl"}));
  EXPECT_EQ(53, missing.exitStatus);
  const std::string& line = missing.standardError;
  const std::string head = "tagmix: " + Capitals(dir_.string().substr(0, 2));
  const std::string tail = " (status 53)\r\n";
  EXPECT_EQ(head, line.substr(0, head.size())) << line;
  EXPECT_NE(std::string::npos, line.find("\\NONE.CTL")) << line;
  EXPECT_NE(std::string::npos, line.find(": opening for reading: ")) << line;
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(tail, line.substr(line.size() - tail.size())) << line;
  EXPECT_EQ(line.size() - 2, line.find("\r\n")) << "one line: " << line;
}

}  // namespace
}  // namespace tagmix::test
