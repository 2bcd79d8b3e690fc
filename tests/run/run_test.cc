/*
 * Runs the whole program through RunTagmix on a disk held in memory and checks what a user would
 * see: the exit status, the exact console text, the new control file and that no handle stays
 * open. A test fills the host with files, a command tail and system facts before the run, since
 * the run takes its input from there. Each case gets a fresh host, so nothing carries over to the
 * next. Where a run must leave the files alone, a FaultInjectingHost is put in between with no
 * fault set, just to record the calls that reach it.
 */
#include "run/run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "base/line_end.h"
#include "base/run_error.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "support/banner.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "support/run_scenarios.h"
#include "support/scoped_temp_dir.h"
#include "textio/input_file.h"
#include "textio/output_file.h"

namespace tagmix::test {
namespace {

// Expected after the banner, which the tests add themselves because some runs end without printing
// it.
const std::string kUsage = OnConsole(
    "Error on Command Line...\n\nCommand line is as follows...\n\n"
    "TAGMIX -aAREAS.BBS -bBBS.CTL\n");
// These two include their line end, so text that follows starts on a new line; a "\n" at the head
// of that text therefore gives a blank line.
const std::string kUnknown = std::string(kUnknownErrorMessage) + OnConsole("\n");
const std::string kNotFound = std::string(kFileOrPathNotFoundMessage) + OnConsole("\n");

// One area, so a run that gets past the list prints a total of 1. Its size also sets the disk
// capacity in the tests that fill the disk.
const std::string kOneAreaList = "Origin line, ignored\r\nC:\\MSG\\ECHO1 ECHO1 1:2/3\r\n";

// With no area in the list there is nothing to add, so the new control file must equal the old one
// byte for byte.
TEST(RunTest, ANormalRunEndsWithStatus0AndEveryFileClosed) {
  MemoryHost host;
  const std::string controlFile = "; board\r\nMESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";
  host.AddDirectory("C:\\FD");
  host.AddFile("C:\\FD\\FIDO.BBS", "Origin line only\r\n");
  host.AddFile("C:\\BBS.CTL", controlFile);
  // Leading blanks are skipped and the lower-case path finds C:\FD\FIDO.BBS. With no -b option the
  // control file is the BBS.CTL in the root.
  host.SetCommandTail("  -afd\\fido.bbs");
  EXPECT_EQ(exit_status::kSuccess, RunTagmix(host));
  EXPECT_EQ(kBanner + OnConsole("TOTAL ECHOS =  0 \n"), host.console());
  EXPECT_EQ(controlFile, host.FileContents("C:\\$BBS$.CTL"));
  EXPECT_EQ(0u, host.openHandleCount());
}

// Every CR LF of a text as LF alone.
std::string WithLfLines(std::string text) {
  // Erasing the CR leaves the position on its LF, and the search goes on from there: "a\r\nb" is
  // found at 1 and becomes "a\nb". Of CR CR LF only the second CR goes, as the search does not
  // step back.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// The line end of $BBS$.CTL is the output file's alone: given LF, every line
// of the example's new control file ends in LF (copied lines, scan lines, new
// blocks, the closing line and the tail), whatever the control file's own
// lines end in; by default every one ends in CR LF.
TEST(RunTest, EveryLineOfTheNewControlFileEndsAsItsFileIsGiven) {
  const std::filesystem::path examples = std::filesystem::path(TAGMIX_SOURCE_DIR) / "examples";
  const std::string areaList = ReadWholeFile(examples / "AREAS.BBS");
  const std::string controlFile = ReadWholeFile(examples / "BBS.CTL");
  const std::string expected = ReadWholeFile(examples / "expected" / "NEW.CTL");
  // An empty expected text would make the comparisons below worthless, so the test stops here
  // instead of going on to its eight runs.
  ASSERT_NE("", expected);
  struct LineEndCase {
    const char* name;
    std::string controlFile;
    LineEnd written;
    std::string want;
  };
  const LineEndCase cases[] = {
      {"CR LF control file, LF output", controlFile, LineEnd::kLf, WithLfLines(expected)},
      {"LF control file, LF output", WithLfLines(controlFile), LineEnd::kLf, WithLfLines(expected)},
      {"LF control file, CR LF output", WithLfLines(controlFile), LineEnd::kCrLf, expected},
      {"CR LF control file, CR LF output", controlFile, LineEnd::kCrLf, expected},
  };
  for (const LineEndCase& c : cases) {
    // The small block makes lines, and the CR LF pairs at their ends, fall across two reads. The
    // output must be the same as with the default block.
    for (std::size_t readBlock : {std::size_t{61}, InputFile::kDefaultBlockSize}) {
      SCOPED_TRACE(std::string(c.name) + ", read block " + std::to_string(readBlock));
      MemoryHost host;
      host.AddFile("C:\\AREAS.BBS", areaList);
      host.AddFile("C:\\BBS.CTL", c.controlFile);
      EXPECT_EQ(exit_status::kSuccess,
                RunTagmix(host, readBlock, OutputFile::kDefaultBlockSize, c.written));
      EXPECT_EQ(c.want, host.FileContents("C:\\$BBS$.CTL"));
    }
  }
}

// The console's line end is the host's one choice: with LF, no console line of
// any kind of run holds a CR, and with CR LF each of those lines ends in CR LF
// instead, every other byte the same; $BBS$.CTL is the same either way.
TEST(RunTest, EveryConsoleLineEndsAsTheHostEndsItsLines) {
  struct ConsoleCase {
    const char* name;
    std::function<void(MemoryHost&)> setUp;
  };
  // It lacks the closing line, so the run fails while reading it, before the full disk makes the
  // ending fail too.
  const std::string shortControlFile = "; board control file\r\nMESSAGE AREAS\r\n";
  const ConsoleCase cases[] = {
      {"typical run", [](MemoryHost& host) { Install(host, TypicalRun()); }},
      {"malformed command line", [](MemoryHost& host) { host.SetCommandTail("-c"); }},
      {"version", [](MemoryHost& host) { host.SetCommandTail("--version"); }},
      {"start-up check",
       [](MemoryHost& host) {
         host.SetSystemVersion({2, 0});
       }},
      {"no memory at start", [](MemoryHost& host) { host.SetDataMemoryAvailable(false); }},
      {"trapped failure", [](MemoryHost& host) { host.AddFile("C:\\AREAS.BBS", ""); }},
      {"general report with its prompt",
       [&](MemoryHost& host) {
         host.SetStandardInputIsConsole(true);
         host.SetDisplay(true);
         host.AddFile("C:\\AREAS.BBS", kOneAreaList);
         host.AddFile("C:\\BBS.CTL", shortControlFile);
         // Room for the two inputs and not one byte more, so nothing can be written to the output.
         // With the console on both sides, the report then also asks for a key, which brings the
         // prompt's line ends into the comparison.
         host.SetCapacity('C', kOneAreaList.size() + shortControlFile.size());
       }},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost lf;
    lf.SetConsoleLineEnd(LineEnd::kLf);
    c.setUp(lf);
    MemoryHost crLf;
    crLf.SetConsoleLineEnd(LineEnd::kCrLf);
    c.setUp(crLf);
    // The same set-up runs on two hosts that differ only in their line end, so any other
    // difference in status, console or output file is a failure.
    EXPECT_EQ(RunTagmix(lf), RunTagmix(crLf));
    // This also rules out an empty console, on which the search for a CR would pass without
    // showing anything.
    ASSERT_TRUE(lf.console().ends_with("\n"));
    EXPECT_EQ(std::string::npos, lf.console().find('\r'));
    // The LF text is known to hold no CR by now, so putting one before each LF gives exactly the
    // text the other host must have printed.
    std::string lfAsCrLf;
    for (char byte : lf.console()) {
      lfAsCrLf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
    EXPECT_EQ(lfAsCrLf, crLf.console());
    EXPECT_EQ(lf.FileContents(kOutputPath), crLf.FileContents(kOutputPath));
  }
}

TEST(RunTest, AMalformedCommandLinePrintsTheUsageAndTouchesNoFile) {
  // Among these are a name without its option, an option with no letter, a blank between option
  // and name, a control byte, and --help beside another option, which counts only when it stands
  // alone. Sound options before the bad part do not help.
  const char* tails[] = {
      "AREAS.BBS", "-c", "-", "-aX.BBS \x01", "--help -aX.BBS", "-a AREAS.BBS", "-aX.BBS -bY.CTL -",
  };
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    MemoryHost host;
    FaultInjectingHost counted(host);
    host.SetCommandTail(tail);
    EXPECT_EQ(exit_status::kUsage, RunTagmix(counted));
    EXPECT_EQ(kBanner + kUsage, host.console());
    // The recorded calls show that no file operation was even tried; the list of created files
    // alone would miss a file opened for reading.
    EXPECT_TRUE(counted.calls().empty());
    EXPECT_TRUE(host.created().empty());
  }
}

// A batch file's blank before "> NUL" is no part of the options.
TEST(RunTest, BlanksAndTabsAfterTheLastOptionAreIgnored) {
  const std::string controlFile = "MESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";
  // The last tail also puts -b before -a with a tab between them, so neither the order nor the
  // kind of blank matters.
  const char* tails[] = {"-aFIDO.BBS ", "-aFIDO.BBS \t ", "-bBBS.CTL\t-aFIDO.BBS\t"};
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    MemoryHost host;
    host.AddFile("C:\\FIDO.BBS", kOneAreaList);
    host.AddFile("C:\\BBS.CTL", controlFile);
    host.SetCommandTail(tail);
    EXPECT_EQ(exit_status::kSuccess, RunTagmix(host));
    // The control file lists no area, so ECHO1 is reported as added. This line shows that both
    // files were found under their right names, without the trailing blanks.
    EXPECT_EQ(kBanner + OnConsole("TOTAL ECHOS =  1 \nEcho ECHO1 not in BBS.CTL - Adding area\n"),
              host.console());
  }
}

// Asked before the start-up checks: a host on which a run would stop at once
// still answers them.
TEST(RunTest, HelpAndVersionPrintTheirTextOpenNoFileAndEndWith0) {
  const std::string kHelp = OnConsole(kHelpText);
  const std::string kVersion =
      OnConsole("tagmix " TAGMIX_VERSION "\nCopyright (c) 2026 the tagmix authors, MIT License\n");
  struct Case {
    const char* tail;
    std::string wantConsole;
  };
  // Letter case and the blanks or tabs around the option make no difference. The version text
  // comes without the banner, the help text after it.
  const Case cases[] = {
      {"--help", kBanner + kHelp}, {"-?", kBanner + kHelp}, {"/? ", kBanner + kHelp},
      {"--Help", kBanner + kHelp}, {"--version", kVersion}, {"\t--VERSION\t", kVersion},
  };
  for (const Case& c : cases) {
    // DOS 2.0 would end an ordinary run with status 1, so success on it shows that these options
    // are answered ahead of that check.
    for (DosVersion version : {DosVersion{5, 0}, DosVersion{2, 0}}) {
      SCOPED_TRACE(std::string(c.tail) + ", DOS " + std::to_string(version.major));
      MemoryHost host;
      FaultInjectingHost counted(host);
      host.AddFile("C:\\AREAS.BBS", kOneAreaList);
      host.SetCommandTail(c.tail);
      host.SetSystemVersion(version);
      EXPECT_EQ(exit_status::kSuccess, RunTagmix(counted));
      EXPECT_EQ(c.wantConsole, host.console());
      EXPECT_TRUE(counted.calls().empty());
      EXPECT_TRUE(host.created().empty());
    }
  }
}

TEST(RunTest, StartUpChecksPrintTheirOneMessage) {
  struct Case {
    const char* name;
    DosVersion version;
    bool memory;
    int wantStatus;
    std::string wantConsole;
  };
  // Major and minor are compared as two whole numbers, not as a decimal fraction: 1.99 is too old
  // in spite of its high minor, while 2.10 is the first version to pass. The row with 2.9 lacks
  // memory as well, and the memory message wins.
  const Case cases[] = {
      {"DOS 2.0", {2, 0}, true, 1, OnConsole("\nRequires DOS 2.10 or later\n")},
      {"DOS 1.99", {1, 99}, true, 1, OnConsole("\nRequires DOS 2.10 or later\n")},
      // Without memory for its facts the host cannot tell its version either.
      {"old DOS and no memory", {2, 9}, false, 1, OnConsole("\nOut of memory\n")},
      {"no memory", {5, 0}, false, 1, OnConsole("\nOut of memory\n")},
      // The checks pass: the run goes on to the usage text of its bad tail.
      {"DOS 2.10", {2, 10}, true, 2, kBanner + kUsage},
      {"DOS 3.0", {3, 0}, true, 2, kBanner + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetSystemVersion(c.version);
    host.SetDataMemoryAvailable(c.memory);
    // With the console on both sides a prompt would be possible, so the zero key waits below show
    // that these messages do not ask for a key.
    host.SetStandardInputIsConsole(true);
    host.SetDisplay(true);
    // A malformed tail, so that a run which passes the checks ends soon, with status 2 and the
    // usage text, and needs no files.
    host.SetCommandTail("-c");
    EXPECT_EQ(c.wantStatus, RunTagmix(host));
    EXPECT_EQ(c.wantConsole, host.console());
    EXPECT_EQ(0, host.keyWaits());
  }
}

TEST(RunTest, ATrappedFailurePrintsOneLineAfterWhatCameBefore) {
  struct Case {
    const char* name;
    const char* tail;
    const char* areaList;  // nullptr: no C:\AREAS.BBS
    std::string wantConsole;
    ErrorCode wantStatus;
  };
  // The console text shows how far each run came. A failure on the area list leaves only the
  // banner before its message; with the control file missing, the list has already been counted
  // and its total printed.
  const Case cases[] = {
      {"missing area list", "", nullptr, kBanner + kNotFound, code::kFileNotFound},
      {"missing directory", "-aC:\\NODIR\\AREAS.BBS", nullptr, kBanner + kNotFound,
       code::kPathNotFound},
      {"wildcard in the name", "-aAREAS.*", nullptr,
       kBanner + std::string(kInvalidFileNameMessage) + OnConsole("\n"), code::kBadFileName},
      {"drive not ready", "-aA:\\X", nullptr,
       kBanner + std::string(kDriveNotReadyMessage) + OnConsole("\n"), code::kDiskNotReady},
      {"empty area list", "", "", kBanner + kUnknown, code::kInputPastEndOfFile},
      {"missing control file", "", kOneAreaList.c_str(),
       kBanner + OnConsole("TOTAL ECHOS =  1 \n") + kNotFound, code::kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    // Drive A is there but not ready in all the cases; only the row that names it in its tail is
    // affected.
    host.AddDrive('A');
    host.SetDriveFault('A', Fault::kNotReady);
    if (c.areaList != nullptr) host.AddFile("C:\\AREAS.BBS", c.areaList);
    host.SetCommandTail(c.tail);
    EXPECT_EQ(CodeNumber(c.wantStatus), RunTagmix(host));
    EXPECT_EQ(c.wantConsole, host.console());
    // The inputs are opened before the output is created, so a run that fails on one of them
    // leaves no new file behind.
    EXPECT_TRUE(host.created().empty());
    EXPECT_EQ(0u, host.openHandleCount());
  }
}

// Two failures follow each other. The control file ends without its closing line, which prints the
// one-line message; then the lines still held for the output cannot be written, which prints the
// general report. The status is that of the second, the full disk.
TEST(RunTest, AFullDiskWhileEndingAfterAShortControlFileGivesTheGeneralReport) {
  struct Case {
    const char* name;
    bool interactive;
    std::string prompt;
  };
  const Case cases[] = {
      {"console on both sides", true, OnConsole("\n") + std::string(kKeyPrompt) + OnConsole("\n")},
      {"redirected", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetStandardInputIsConsole(c.interactive);
    host.SetDisplay(c.interactive);
    const std::string controlFile = "; board control file\r\nMESSAGE AREAS\r\n";
    host.AddFile("C:\\AREAS.BBS", kOneAreaList);
    host.AddFile("C:\\BBS.CTL", controlFile);
    // The disk holds the two inputs and nothing more.
    host.SetCapacity('C', kOneAreaList.size() + controlFile.size());
    EXPECT_EQ(CodeNumber(code::kDiskFull), RunTagmix(host));
    EXPECT_EQ(kBanner + OnConsole("TOTAL ECHOS =  1 \n") + kUnknown +
                  OnConsole("\nDisk full in module TAGMIX   at address 0007:0002\n") + c.prompt,
              host.console());
    EXPECT_EQ(c.interactive ? 1 : 0, host.keyWaits());
    // The output was created but got no byte, and the control file the run read from is unchanged.
    EXPECT_EQ("", host.FileContents("C:\\$BBS$.CTL"));
    EXPECT_EQ(controlFile, host.FileContents("C:\\BBS.CTL"));
    EXPECT_EQ(0u, host.openHandleCount());
  }
}

}  // namespace
}  // namespace tagmix::test
