// Whole runs on the in-memory host with mapped drives: the board's DOS names
// work on a drive that stands for a directory of the host.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "run/run.h"
#include "support/banner.h"
#include "support/console_text.h"
#include "support/expected_texts.h"

namespace tagmix::test {
namespace {

const std::string kAreaList = "origin line\r\nC:\\MSG\\FOO FOO 1:1/1\r\n";
const std::string kControlFile = "; board\r\nMESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";
const std::string kNoDrive = OnConsole("\nCurrent directory is on no drive\n");

// The sysop's setup under the emulator: C: is E:\EMU of the host, D: is
// E:\NODES, N: a directory that is not there; the working directory is the
// board's, C:\BBS. E:\AREAS.BBS lies above C:'s root and must stay out of
// reach.
MemoryHost EmulatorSetup() {
  MemoryHost host;
  host.AddFile("E:\\EMU\\FD\\AREAS.BBS", kAreaList);
  host.AddFile("E:\\EMU\\BBS\\BBS.CTL", kControlFile);
  host.AddFile("E:\\NODES\\AREAS.BBS", kAreaList);
  host.AddFile("E:\\AREAS.BBS", kAreaList);
  host.SetCurrentDrive('E');
  host.SetDriveDirectory('E', "\\EMU\\BBS");
  host.MapDrive('C', "E:\\EMU");
  host.MapDrive('D', "e:\\nodes");
  host.MapDrive('N', "E:\\GONE");
  return host;
}

// The same board on a real drive C:, as DOS runs it.
MemoryHost NativeSetup() {
  MemoryHost host;
  host.AddFile("C:\\FD\\AREAS.BBS", kAreaList);
  host.AddFile("C:\\BBS\\BBS.CTL", kControlFile);
  host.AddFile("D:\\AREAS.BBS", kAreaList);
  host.SetDriveDirectory('C', "\\BBS");
  return host;
}

TEST(DriveMapRunTest, TheBatchFileNamesWorkAsOnTheRealDrive) {
  const char* kTails[] = {
      "-aC:\\FD\\AREAS.BBS -bC:\\BBS\\BBS.CTL", "-a..\\FD\\AREAS.BBS -bbbs.ctl",
      "-aD:AREAS.BBS -bC:BBS.CTL",  // D: at its root, C: in \BBS
  };
  for (const char* tail : kTails) {
    SCOPED_TRACE(tail);
    MemoryHost native = NativeSetup();
    native.SetCommandTail(tail);
    ASSERT_EQ(exit_status::kSuccess, RunTagmix(native));
    MemoryHost host = EmulatorSetup();
    host.SetCommandTail(tail);
    EXPECT_EQ(exit_status::kSuccess, RunTagmix(host));
    EXPECT_EQ(native.console(), host.console());
    EXPECT_EQ(native.FileContents("C:\\BBS\\$BBS$.CTL"),
              host.FileContents("E:\\EMU\\BBS\\$BBS$.CTL"));
    EXPECT_EQ(std::vector<std::string>{"E:\\EMU\\BBS\\$BBS$.CTL"}, host.created());
  }
}

TEST(DriveMapRunTest, NamesThatLeadNowhereFailWithTheirCode) {
  struct Case {
    const char* tail;
    ErrorCode wantCode;
  };
  const Case kCases[] = {
      // E:\AREAS.BBS is there, but above the root of C:.
      {"-a..\\..\\AREAS.BBS", code::kBadFileName},
      {"-aD:..\\AREAS.BBS", code::kBadFileName},
      {"-aN:\\AREAS.BBS", code::kDiskNotReady},
      {"-aN:AREAS.BBS", code::kDiskNotReady},
      {"-aN:\\AREAS.*", code::kBadFileName},
      // F: is neither mapped nor a drive of the host.
      {"-aF:AREAS.BBS", code::kDeviceUnavailable},
      {"-aF:\\AREAS.BBS", code::kPathNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    MemoryHost host = EmulatorSetup();
    host.SetCommandTail(c.tail);
    EXPECT_EQ(CodeNumber(c.wantCode), RunTagmix(host));
    EXPECT_EQ(kBanner + std::string(ExpectedTrapMessage(c.wantCode)) + OnConsole("\n"),
              host.console());
    EXPECT_TRUE(host.created().empty());
  }
}

TEST(DriveMapRunTest, OutsideTheMapTheHostsOwnDriveStaysCurrent) {
  MemoryHost host = EmulatorSetup();
  host.AddFile("E:\\ELSEWHERE\\AREAS.BBS", "");
  host.SetDriveDirectory('E', "\\ELSEWHERE");
  host.SetCommandTail("-aAREAS.BBS");
  // The empty area list there is read: E: is current, in E:\ELSEWHERE.
  EXPECT_EQ(CodeNumber(code::kInputPastEndOfFile), RunTagmix(host));
}

TEST(DriveMapRunTest, AWorkingDirectoryOnNoDriveStopsTheRunAfterTheOtherChecks) {
  struct Case {
    const char* name;
    DosVersion version;
    bool memory;
    std::string wantConsole;
  };
  const Case kCases[] = {
      {"only the drive check fails", {5, 0}, true, kNoDrive},
      {"old DOS first", {2, 0}, true, OnConsole("\nRequires DOS 2.10 or later\n")},
      {"no memory first", {5, 0}, false, OnConsole("\nOut of memory\n")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost host = EmulatorSetup();
    // The root of the host's own C:, which the map hides behind its C:.
    host.SetCurrentDrive('C');
    host.SetSystemVersion(c.version);
    host.SetDataMemoryAvailable(c.memory);
    host.SetCommandTail("-aC:\\FD\\AREAS.BBS");
    FaultInjectingHost counted(host);
    EXPECT_EQ(exit_status::kStartupCheckFailed, RunTagmix(counted));
    EXPECT_EQ(c.wantConsole, host.console());
    EXPECT_TRUE(counted.calls().empty());
  }
}

// The help and the version need no drive: the map that leaves the working
// directory on none does not stop them.
TEST(DriveMapRunTest, HelpAndVersionAreAnsweredOnNoDrive) {
  struct Case {
    const char* tail;
    std::string wantStart;  // of the console
  } const kCases[] = {
      {"--help", kBanner + OnConsole(kHelpText)},
      {"--version", OnConsole("tagmix " TAGMIX_VERSION "\n")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    MemoryHost host = EmulatorSetup();
    host.SetCurrentDrive('C');
    host.SetCommandTail(c.tail);
    FaultInjectingHost counted(host);
    EXPECT_EQ(exit_status::kSuccess, RunTagmix(counted));
    EXPECT_EQ(c.wantStart, host.console().substr(0, c.wantStart.size()));
    EXPECT_TRUE(counted.calls().empty());
  }
}

}  // namespace
}  // namespace tagmix::test
