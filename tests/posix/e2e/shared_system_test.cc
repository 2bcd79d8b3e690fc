// The built program as a nightly job of the superuser on a system that other
// users share: links and files they plant in a directory every user may write
// in, the permissions of the output, a terminal or an endless device where a
// file is wanted, and no null device for a closed standard handle.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "posix/support/fifo_writer.h"
#include "posix/support/pseudo_terminal.h"
#include "posix/support/scratch_file_system.h"
#include "posix/support/scratch_run.h"
#include "posix/support/superuser.h"
#include "support/failure_oracle.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

class SharedSystemTest : public ScratchRunTest {
 protected:
  // Mode bits of a file, links not followed.
  static unsigned ModeOf(const fs::path& path) {
    struct stat status;
    EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path;
    return status.st_mode & 07777;
  }

  // Gives the entry, a link itself when it is one, to another user.
  static bool GiveToNobody(const fs::path& path) {
    return ::lchown(path.c_str(), kNobody, kNobody) == 0;
  }

  // The typical run, placed, that reads its control file from the terminal
  // (-bKYBD:).
  ChildOptions ReadingTheTerminal(const PseudoTerminal& terminal) {
    Place(TypicalRun());
    ChildOptions options = Options(TypicalRun());
    options.arguments = {"-aAREAS.BBS", "-bKYBD:"};
    options.standardInputFile = terminal.name();
    return options;
  }
};

// In a directory of mode 1777 (as /tmp, or a board folder shared that way),
// a link that another user made is followed only when it is the run's own
// user's or the directory owner's, and an output file of another user is
// never filled: the rules of the system's protected_symlinks and
// protected_regular, which the program applies itself, whatever they are set
// to on the system.
TEST_F(SharedSystemTest, LinksAndFilesPlantedInASharedStickyDirectoryAreRefused) {
  if (!IsSuperuser()) GTEST_SKIP() << "giving a link to another user needs the superuser";
  ScopedTempDir elsewhere;
  const fs::path victim = elsewhere.path() / "passwd";
  const fs::path realList = elsewhere.path() / "areas.real";
  InMemoryRun good = RunInMemory(TypicalRun());
  struct Case {
    const char* name;
    const char* planted;  // the entry of the scratch directory
    bool link;            // a link to `victim` (or to the real area list); else a file
    bool nobodysLink;     // the entry belongs to nobody, else to the run's user
    bool nobodysDirectory;
    int status;
  };
  const Case kCases[] = {
      {"another user's link as the output", "$BBS$.CTL", true, true, false, 75},
      {"another user's link as the area list", "AREAS.BBS", true, true, false, 75},
      {"another user's file as the output", "$BBS$.CTL", false, true, false, 75},
      {"the run's own link as the output", "$BBS$.CTL", true, false, false, 0},
      {"the directory owner's link as the output", "$BBS$.CTL", true, true, true, 0},
      {"the directory owner's file as the output", "$BBS$.CTL", false, true, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    WriteWholeFile(victim, "root:x:0:0\n");
    const fs::path planted = InDirectory(c.planted);
    if (c.link) {
      fs::remove(planted);
      bool list = std::string(c.planted) == "AREAS.BBS";
      if (list) WriteWholeFile(realList, TypicalAreaList());
      fs::create_symlink(list ? realList : victim, planted);
    } else {
      WriteWholeFile(planted, "someone else's");
      fs::permissions(planted, fs::perms::all);
    }
    if (c.nobodysLink) {
      ASSERT_TRUE(GiveToNobody(planted));
    }
    ASSERT_EQ(0, ::chown(directory_.c_str(), c.nobodysDirectory ? kNobody : 0, 0));
    fs::permissions(directory_, fs::perms::all | fs::perms::sticky_bit);

    ChildResult run = Start(Options(TypicalRun()));
    EXPECT_EQ(c.status, run.exitStatus);
    const bool output = std::string(c.planted) == "$BBS$.CTL";
    if (c.status == 0) {
      EXPECT_EQ(good.console, run.standardOutput);
      EXPECT_EQ(*good.output, ReadWholeFile(c.link ? victim : planted));
    } else {
      EXPECT_EQ(RefusedConsole(output ? kOutputPath : "C:\\AREAS.BBS"), run.standardOutput);
      EXPECT_EQ("root:x:0:0\n", ReadWholeFile(victim));
      if (!c.link) {
        EXPECT_EQ("someone else's", ReadWholeFile(planted));
      }
      if (!output) {
        EXPECT_EQ(std::nullopt, Output());
      }
    }
    fs::remove(planted);
    fs::remove(InDirectory("$BBS$.CTL"));
  }
}

// The dry run through a link to /dev/null, made by the sysop, still works in
// a shared sticky directory.
TEST_F(SharedSystemTest, TheSysopsLinkToTheNullDeviceIsADryRunInASharedDirectory) {
  Place(TypicalRun());
  fs::create_symlink("/dev/null", InDirectory("$BBS$.CTL"));
  fs::permissions(directory_, fs::perms::all | fs::perms::sticky_bit);
  ChildResult run = Start(Options(TypicalRun()));
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(RunInMemory(TypicalRun()).console, run.standardOutput);
  EXPECT_TRUE(fs::is_symlink(InDirectory("$BBS$.CTL")));
}

// $BBS$.CTL takes the control file's place: it grants group and other users
// nothing the control file does not grant them, whatever the umask allows.
TEST_F(SharedSystemTest, TheOutputGrantsNoMoreThanTheControlFile) {
  enum class Control { kFile, kFifo, kStandardInput };
  struct Case {
    const char* name;
    unsigned controlMode;
    std::optional<unsigned> oldOutputMode;  // none: no $BBS$.CTL before the run
    Control control;
    unsigned wantMode;
  };
  const Case kCases[] = {
      {"a new output of a private control file", 0600, std::nullopt, Control::kFile, 0600},
      {"a new output of a group-readable control file", 0640, std::nullopt, Control::kFile, 0640},
      {"a new output of a world-writable control file", 0666, std::nullopt, Control::kFile, 0644},
      {"an old output that grants more", 0640, 0666, Control::kFile, 0640},
      {"an old output that grants less", 0644, 0600, Control::kFile, 0600},
      // A FIFO opened by its name is a file of the board's, as a regular one.
      {"the control file a private FIFO", 0600, std::nullopt, Control::kFifo, 0600},
      // -bKYBD: reads standard input, a device: nothing changes.
      {"the control file on standard input", 0600, std::nullopt, Control::kStandardInput, 0644},
  };
  InMemoryRun good = RunInMemory(TypicalRun());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    fs::remove(InDirectory("$BBS$.CTL"));
    const fs::path control = InDirectory("BBS.CTL");
    if (c.control == Control::kFifo) {
      fs::remove(control);
      MakeFifo(control.string());
    }
    fs::permissions(control, static_cast<fs::perms>(c.controlMode));
    if (c.oldOutputMode) {
      WriteWholeFile(InDirectory("$BBS$.CTL"), "old");
      fs::permissions(InDirectory("$BBS$.CTL"), static_cast<fs::perms>(*c.oldOutputMode));
    }
    ChildOptions options = Options(TypicalRun());
    options.fileCreationMask = 022;
    ChildResult run;
    if (c.control == Control::kFifo) {
      FifoWriter writer(control.string(), TypicalControlFile());
      StartedChild running(TAGMIX_BINARY, options);
      EXPECT_TRUE(writer.CloseWhenRead(10));
      run = running.Finish();
    } else {
      run = Start(c.control == Control::kStandardInput ? WithControlFileOnStandardInput(options)
                                                       : options);
    }
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(good.output, Output());
    EXPECT_EQ(c.wantMode, ModeOf(InDirectory("$BBS$.CTL")));
    fs::remove(control);  // A FIFO left there would take the next row's file.
  }
}

// An old output that grants more than the control file and that the run may
// not change (another user's) is refused before anything is written.
TEST_F(SharedSystemTest, AnOldOutputWhosePermissionsCannotBeNarrowedIsLeftAsItWas) {
  Place(TypicalRun());
  WriteWholeFile(InDirectory("$BBS$.CTL"), "old");
  fs::permissions(InDirectory("$BBS$.CTL"), static_cast<fs::perms>(0666));
  // The file is the superuser's; the run is another user's.
  if (!IsSuperuser()) GTEST_SKIP() << "a file of another user needs the superuser";
  ChildOptions options = Options(TypicalRun());
  options.userId = kNobody;
  ChildResult run = RunChild(TAGMIX_BINARY, options);
  if (!run.setupFailure.empty()) GTEST_SKIP() << "cannot run as another user: " << run.setupFailure;
  EXPECT_EQ(75, run.exitStatus);
  EXPECT_EQ(RefusedConsole(kOutputPath), run.standardOutput);
  EXPECT_EQ("old", ReadWholeFile(InDirectory("$BBS$.CTL")));
  EXPECT_EQ(0666u, ModeOf(InDirectory("$BBS$.CTL")));
}

// A link from $BBS$.CTL to a terminal would write the tags' escapes to
// someone's screen; it is refused, and the terminal gets nothing.
TEST_F(SharedSystemTest, ATerminalIsNoOutput) {
  PseudoTerminal terminal;
  Place(TypicalRun());
  fs::create_symlink(terminal.name(), InDirectory("$BBS$.CTL"));
  ChildResult run = Start(Options(TypicalRun()));
  EXPECT_EQ(75, run.exitStatus);
  EXPECT_EQ(RefusedConsole(kOutputPath), run.standardOutput);
  EXPECT_EQ("", terminal.Written());
}

// A device that is no terminal never ends (/dev/zero: no line ever ends, the
// NULs being dropped), ends $BBS$.CTL only when the disk is full
// (/dev/urandom), or means nothing as an input (/dev/null); the kernel's own
// files show as empty regular files whatever they give, and some wait
// forever (/proc/kmsg waits for the kernel's next message). None is a file
// of the board's: each is refused before it is read.
TEST_F(SharedSystemTest, ADeviceThatIsNoTerminalOrAKernelFileIsNoInput) {
  struct Case {
    const char* option;
    const char* held;  // the file of the typical run it stands for
  };
  const Case kCases[] = {
      {"-a/dev/zero", "C:\\AREAS.BBS"},       {"-b/dev/urandom", "C:\\BBS.CTL"},
      {"-b/dev/null", "C:\\BBS.CTL"},         {"-a/proc/kmsg", "C:\\AREAS.BBS"},
      {"-b/proc/self/status", "C:\\BBS.CTL"}, {"-a/sys/power/state", "C:\\AREAS.BBS"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    if (!fs::exists(std::string(c.option).substr(2))) continue;  // no /sys in this container
    Place(TypicalRun());
    ChildOptions options = Options(TypicalRun());
    options.arguments = {"-aAREAS.BBS", "-bBBS.CTL", c.option};
    options.timeLimitSeconds = 5;
    ChildResult run = Start(options);
    EXPECT_EQ(75, run.exitStatus);
    EXPECT_EQ(RefusedConsole(c.held), run.standardOutput);
    std::optional<std::string> output = Output();
    EXPECT_TRUE(!output || output->size() < 4096) << output->size();
    fs::remove(InDirectory("$BBS$.CTL"));
  }
}

// The sysop's next step replaces the control file with $BBS$.CTL, so a run
// that ends with 0 has put it on the disk itself, not only in the system's
// cache: on a file system of its own, whose disk is a scratch image, the
// image holds the output as soon as the run has ended (the system left to
// itself writes it out only after many seconds).
TEST_F(SharedSystemTest, TheOutputIsOnTheDiskWhenTheRunEnds) {
  ScratchBoard board;
  if (!board.whyNot().empty()) GTEST_SKIP() << "no file system of its own: " << board.whyNot();
  fs::permissions(board.folder(), fs::perms::all);
  WriteScenarioFiles(TypicalRun(), board.folder());
  ChildOptions options = Options(TypicalRun());
  options.workingDirectory = board.folder().string();
  ChildResult run = Start(options);
  // Read at once, before anything else could write the cache out.
  std::string disk = board.Disk();
  InMemoryRun good = RunInMemory(TypicalRun());
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(*good.output, ReadWholeFile(board.folder() / "$BBS$.CTL"));
  EXPECT_NE(std::string::npos, disk.find(*good.output));
}

// With the control file read from a terminal (-bKYBD:) the terminal is in
// raw mode while the run waits for it; a signal that ends the run puts back
// the mode it found, and the run still ends by that signal (status 128 + N
// in the shell).
TEST_F(SharedSystemTest, ASignalThatEndsTheRunGivesTheTerminalItsModeBack) {
  for (int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(signal));
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.EditsAndEchoes());
    StartedChild running(TAGMIX_BINARY, ReadingTheTerminal(terminal));
    ASSERT_TRUE(terminal.WaitForRawMode(10)) << "the run never switched the terminal";
    running.Signal(signal);
    ChildResult run = running.Finish();
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(signal, run.signal);
    EXPECT_TRUE(terminal.EditsAndEchoes());
  }
}

// Ctrl-Z stops the run with the terminal in the mode it found, so that the
// shell's prompt edits and echoes; when the run goes on (fg) it reads raw
// again.
TEST_F(SharedSystemTest, AStoppedRunGivesTheTerminalItsModeBackAndTakesItAgainWhenItGoesOn) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.EditsAndEchoes());
  ChildOptions options = ReadingTheTerminal(terminal);
  options.ownProcessGroup = true;
  StartedChild running(TAGMIX_BINARY, options);
  ASSERT_TRUE(terminal.WaitForRawMode(10)) << "the run never switched the terminal";
  running.Signal(SIGTSTP);
  ASSERT_TRUE(running.WaitUntilStopped(10)) << "the run did not stop";
  EXPECT_TRUE(terminal.EditsAndEchoes());
  running.Signal(SIGCONT);
  EXPECT_TRUE(terminal.WaitForRawMode(10)) << "the run did not take raw mode again";
  running.Signal(SIGTERM);
  ChildResult run = running.Finish();
  EXPECT_EQ(SIGTERM, run.signal);
  EXPECT_TRUE(terminal.EditsAndEchoes());
}

// What the manual tells a script around the program: the output's name is
// matched without regard to case, so an existing $bbs$.ctl is the output and
// no second file is made; and the area list is read twice, so one that can
// be read only once (KYBD: on a pipe) ends with 62 after the count.
TEST_F(SharedSystemTest, TheOutputNameIsBlindToCaseAndTheAreaListIsReadTwice) {
  Place(TypicalRun());
  WriteWholeFile(InDirectory("$bbs$.ctl"), "an older output, longer than nothing");
  ChildResult run = Start(Options(TypicalRun()));
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(*RunInMemory(TypicalRun()).output, ReadWholeFile(InDirectory("$bbs$.ctl")));
  EXPECT_FALSE(fs::exists(InDirectory("$BBS$.CTL")));

  ChildOptions once = Options(TypicalRun());
  once.arguments = {"-aKYBD:", "-bBBS.CTL"};
  once.standardInput = TypicalAreaList();
  ChildResult listOnce = Start(once);
  EXPECT_EQ(62, listOnce.exitStatus);
  EXPECT_TRUE(listOnce.standardOutput.ends_with("TOTAL ECHOS =  4 \n" + TrapLine(62)))
      << listOnce.standardOutput;
  EXPECT_EQ("", listOnce.unreadInput);
}

// Without a null device to put in place of a closed standard handle, the
// first file opened would take its number: the run stops at start, before
// anything is opened.
TEST_F(SharedSystemTest, AClosedStandardHandleWithoutANullDeviceStopsTheRunAtStart) {
  if (!IsSuperuser()) GTEST_SKIP() << "a /dev of its own needs the superuser";
  struct Case {
    const char* name;
    std::vector<int> closed;
    const char* console;
  };
  const Case kCases[] = {
      {"standard input closed", {0}, "\nStandard handle closed and no null device\n"},
      {"standard output closed", {1}, ""},
      {"every standard handle closed", {0, 1, 2}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    ChildOptions options = Options(TypicalRun());
    options.closedHandles = c.closed;
    options.withoutNullDevice = true;
    ChildResult run = RunChild(TAGMIX_BINARY, options);
    if (!run.setupFailure.empty()) GTEST_SKIP() << run.setupFailure;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(c.console, run.standardOutput);
    EXPECT_EQ(std::nullopt, Output());
    EXPECT_EQ(TypicalControlFile(), ReadWholeFile(InDirectory("BBS.CTL")));
  }
}

}  // namespace
}  // namespace tagmix::test
