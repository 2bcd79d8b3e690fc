// The built program given FIFOs, devices and links where it expects files: no
// open waits, and nothing but a regular file or a character device is ever
// written.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/ascii_case.h"
#include "posix/support/fifo_writer.h"
#include "posix/support/scratch_file_system.h"
#include "posix/support/scratch_run.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

using FifoAndDeviceTest = ScratchRunTest;

// A FIFO with no writer is an input that has ended: the run goes on at once
// and meets the end where the empty file would.
TEST_F(FifoAndDeviceTest, AnInputFifoWithoutAWriterEndsAtOnce) {
  for (const char* name : {"AREAS.BBS", "BBS.CTL"}) {
    SCOPED_TRACE(name);
    RunScenario scenario = TypicalRun();
    scenario.files["C:\\" + std::string(name)] = "";
    InMemoryRun twin = RunInMemory(scenario);
    ASSERT_EQ(62, twin.status);

    Place(TypicalRun());
    fs::remove(InDirectory(name));
    MakeFifo(InDirectory(name).string());
    ChildResult run = Start(Options(TypicalRun()));
    EXPECT_EQ(62, run.exitStatus);
    EXPECT_EQ(twin.console, run.standardOutput);
    fs::remove(InDirectory(name));
    fs::remove(InDirectory("$BBS$.CTL"));
  }
}

TEST_F(FifoAndDeviceTest, AControlFileFifoWithAWriterIsReadAsItComes) {
  Place(TypicalRun());
  fs::remove(InDirectory("BBS.CTL"));
  MakeFifo(InDirectory("BBS.CTL").string());
  FifoWriter writer(InDirectory("BBS.CTL").string(), TypicalControlFile());
  StartedChild running(TAGMIX_BINARY, Options(TypicalRun()));
  EXPECT_TRUE(writer.CloseWhenRead(10));
  ChildResult run = running.Finish();
  InMemoryRun twin = RunInMemory(TypicalRun());
  EXPECT_EQ(0, run.exitStatus);
  EXPECT_EQ(twin.console, run.standardOutput);
  EXPECT_EQ(twin.output, Output());
}

// The system's own links to what a process has open lead to a pipe that no
// path names (/dev/stdin is /proc/self/fd/0, whose text is "pipe:[N]"): such
// a link, in a folder no one else may write, is left to the system to
// follow, so a control file piped in by its device's name is read as it
// comes, and so is one held open under a number of its own.
TEST_F(FifoAndDeviceTest, AControlFilePipedInUnderTheSystemsOwnNameIsRead) {
  InMemoryRun twin = RunInMemory(TypicalRun());
  for (const char* name : {"-b/dev/stdin", "-b/proc/self/fd/0"}) {
    SCOPED_TRACE(name);
    // The console names the control file as the command line gave it.
    std::string console = twin.console;
    std::string given = name + 2;
    for (char& c : given) c = AsciiCapital(c);
    for (std::size_t at; (at = console.find("in BBS.CTL")) != std::string::npos;) {
      console.replace(at + 3, 7, given);
    }
    Place(TypicalRun());
    fs::remove(InDirectory("$BBS$.CTL"));
    ChildOptions options = Options(TypicalRun());
    options.arguments = {"-aAREAS.BBS", name};
    options.standardInput = TypicalControlFile();
    ChildResult run = Start(options);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(console, run.standardOutput);
    EXPECT_EQ(twin.output, Output());
  }
}

// "$BBS$.CTL" that is no regular file: refused with 75 before anything is
// opened, whether it is the thing itself or a link to it; a character device
// is written, so a link to /dev/null is a dry run.
TEST_F(FifoAndDeviceTest, AnOutputThatIsNeitherARegularFileNorACharacterDeviceIsRefused) {
  InMemoryRun refused = RunInMemory(
      TypicalRun(), [](MemoryHost& host) { host.HoldFile(kOutputPath, Fault::kAccessDenied); });
  ASSERT_EQ(75, refused.status);
  InMemoryRun good = RunInMemory(TypicalRun());
  struct Case {
    const char* name;
    bool fifo;  // else a link to `target`
    const char* target;
    int status;
  };
  const Case kCases[] = {
      {"a FIFO", true, "", 75},
      {"a link to a FIFO", false, "PIPE.FIFO", 75},
      {"a link to /dev/null", false, "/dev/null", 0},
      {"a link to a regular file", false, "REAL.CTL", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Place(TypicalRun());
    MakeFifo(InDirectory("PIPE.FIFO").string());
    WriteWholeFile(InDirectory("REAL.CTL"), "old");
    fs::path output = InDirectory("$BBS$.CTL");
    if (c.fifo) {
      MakeFifo(output.string());
    } else {
      fs::create_symlink(c.target, output);
    }
    ChildResult run = Start(Options(TypicalRun()));
    EXPECT_EQ(c.status, run.exitStatus);
    EXPECT_EQ(c.status == 0 ? good.console : refused.console, run.standardOutput);
    EXPECT_EQ(c.target == std::string("REAL.CTL") ? *good.output : "old",
              ReadWholeFile(InDirectory("REAL.CTL")));
    for (const char* name : {"$BBS$.CTL", "PIPE.FIFO", "REAL.CTL"}) fs::remove(InDirectory(name));
  }
}

// A link to a block device would write onto the disk; a loop device over a
// scratch image stands in for one, where the system lets the test attach it.
TEST_F(FifoAndDeviceTest, AnOutputLinkToABlockDeviceIsRefusedAndTheDeviceIsNotWritten) {
  const std::string zeros(1 << 16, '\0');
  WriteWholeFile(InDirectory("disk.img"), zeros);
  LoopDevice loop = AttachLoopDevice(InDirectory("disk.img").string());
  if (loop.device.empty()) GTEST_SKIP() << "no loop device: " << loop.whyNot;
  Place(TypicalRun());
  fs::create_symlink(loop.device, InDirectory("$BBS$.CTL"));
  ChildResult run = Start(Options(TypicalRun()));
  DetachLoopDevice(loop);
  EXPECT_EQ(75, run.exitStatus);
  EXPECT_EQ(zeros, ReadWholeFile(InDirectory("disk.img")));
}

}  // namespace
}  // namespace tagmix::test
