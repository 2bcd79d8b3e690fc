#include "run/error_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "host/fault.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep_host.h"
#include "support/console_text.h"
#include "support/expected_texts.h"
#include "textio/failure_note.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

const std::string kUnknown(kUnknownErrorMessage);

// The console's events with each run of writes made one "W": the order of
// what happens, however many writes the text took.
std::string EventOrder(const std::string& events) {
  std::string order;
  for (char event : events) {
    if (event != 'W' || order.empty() || order.back() != 'W') order += event;
  }
  return order;
}

class ErrorTrapTest : public ::testing::Test {
 protected:
  // Declared before io_, which is built on it and has to be destroyed first.
  MemoryHost host_;
  TextIo io_{host_};
};

TEST_F(ErrorTrapTest, PrintsOneMessageLineChosenByTheCode) {
  struct Case {
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {code::kBadFileName, std::string(kInvalidFileNameMessage)},
      {code::kDiskNotReady, std::string(kDriveNotReadyMessage)},
      {code::kFileNotFound, std::string(kFileOrPathNotFoundMessage)},
      {code::kPathNotFound, std::string(kFileOrPathNotFoundMessage)},
      {code::kInputPastEndOfFile, kUnknown},
      {code::kDiskFull, kUnknown},
      {code::kBadFileNameOrNumber, kUnknown},
      {ErrorCode{200}, kUnknown},  // a code tagmix never raises
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CodeNumber(c.code));
    MemoryHost host;
    TextIo io(host);
    io.console.WriteLine("before");
    EXPECT_EQ(CodeNumber(c.code), ReportRunError(c.code, io));
    EXPECT_EQ(OnConsole("before\n") + c.message + OnConsole("\n"), host.console());
    EXPECT_EQ(0, host.keyWaits());
  }
}

TEST_F(ErrorTrapTest, EndRunWritesOutAndClosesEveryOpenFile) {
  io_.files.OpenOutput(2, "$BBS$.CTL").Write("AREA\t");
  EXPECT_EQ(CodeNumber(code::kInputPastEndOfFile), ReportRunError(code::kInputPastEndOfFile, io_));
  EXPECT_EQ(kUnknown + OnConsole("\n"), host_.console());
  EXPECT_EQ("AREA\t", host_.FileContents("C:\\$BBS$.CTL"));
  EXPECT_EQ(0u, host_.openHandleCount());
}

TEST_F(ErrorTrapTest, EndRunReturnsTheStatusItIsGiven) {
  io_.files.OpenOutput(2, "$BBS$.CTL");
  EXPECT_EQ(2, EndRun(io_, 2));
  EXPECT_EQ("", host_.console());
  EXPECT_EQ("", host_.FileContents("C:\\$BBS$.CTL"));
  EXPECT_EQ(0u, host_.openHandleCount());
}

TEST_F(ErrorTrapTest, AFailureWhileEndingGoesToTheGeneralReport) {
  struct Case {
    const char* name;
    bool stdinIsConsole;
    bool stdoutIsDisplay;
    bool prompts;
  };
  const Case cases[] = {
      {"both the console", true, true, true},
      {"standard output redirected", true, false, false},
      {"standard input redirected", false, true, false},
      {"both redirected", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetStandardInputIsConsole(c.stdinIsConsole);
    host.SetDisplay(c.stdoutIsDisplay);
    TextIo io(host);
    io.files.OpenOutput(2, "$BBS$.CTL").Write("SCAN");
    host.SetCapacity('C', 0);
    io.console.WriteLine("TOTAL ECHOS =  1 ");

    EXPECT_EQ(CodeNumber(code::kDiskFull), ReportRunError(code::kInputPastEndOfFile, io));
    std::string want = OnConsole("TOTAL ECHOS =  1 \n") + kUnknown +
                       OnConsole("\n\nDisk full in module TAGMIX   at address 0007:0002\n");
    if (c.prompts) want += OnConsole("\n") + std::string(kKeyPrompt) + OnConsole("\n");
    EXPECT_EQ(want, host.console());
    // The prompt is written, then a pause, the typed-ahead keys dropped and
    // the wait for a key, and the last line end after it.
    EXPECT_EQ(c.prompts ? "WPDKW" : "W", EventOrder(host.consoleEvents()));
    EXPECT_EQ(c.prompts ? 1 : 0, host.keyWaits());
    EXPECT_EQ(0u, host.openHandleCount());
  }
}

// Memory may have run out for good: the trap, the end of the run, the general
// report and the key prompt must take none, or the report could not be made.
TEST(ErrorTrapMemoryTest, TheTrapAndTheGeneralReportTakeNoMemory) {
  MemoryHost disk;
  disk.SetStandardInputIsConsole(true);
  disk.SetDisplay(true);
  AllocationSweepHost host(disk, disk, /*filesAreProgram=*/false);
  TextIo io(host);
  io.files.OpenOutput(2, "$BBS$.CTL").Write("SCAN");
  disk.SetCapacity('C', 0);

  AllocationFault everyOne;
  everyOne.nth = 1;
  everyOne.fromThenOn = true;
  int status = 0;
  std::size_t counted = 0;
  {
    AllocationFaults faults(everyOne);
    status = ReportRunError(code::kOutOfStringSpace, io);
    counted = faults.counted();
  }
  EXPECT_EQ(CodeNumber(code::kDiskFull), status);
  EXPECT_EQ(0u, counted);
  EXPECT_EQ(kUnknown + OnConsole("\n\nDisk full in module TAGMIX   at address 0007:0002\n\n") +
                std::string(kKeyPrompt) + OnConsole("\n"),
            disk.console());
  EXPECT_EQ(0u, disk.openHandleCount());
}

// Every file after the first that fails to close fails too, a writer on the
// full disk and a reader whose close is refused; whether the run ended well
// or the trap had taken a failure first, the report and the failure note
// tell the first failed close, and no file is left open.
TEST(ErrorTrapCloseTest, TheGeneralReportNamesTheFirstFailedCloseAndClosesTheRest) {
  struct Case {
    const char* name;
    bool trapped;
    std::string console;
  };
  const std::string report = OnConsole("\nDisk full in module TAGMIX   at address 0007:0003\n");
  const Case cases[] = {
      {"at the end of a run", false, report},
      {"after a trapped failure", true, kUnknown + OnConsole("\n") + report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHost disk;
    disk.AddFile("C:\\AREAS.BBS", "first\r\n");
    FaultInjectingHost host(disk);
    TextIo io(host);
    io.files.OpenOutput(3, "ONE.OUT").Write("one");
    io.files.OpenOutput(4, "TWO.OUT").Write("two");
    io.files.OpenInput(5, "AREAS.BBS");
    disk.SetCapacity('C', 0);  // both writers fail to write out what they hold
    host.FailOn(HostOp::kClose, 3, Fault::kHardwareError);  // the reader's close
    if (c.trapped) {
      io.files.failure().SetFile("C:\\BBS.CTL", "");
      io.files.failure().SetStep(FileStep::kReading, 0);
      io.files.failure().SetLine(9);
    }

    const int status = c.trapped ? ReportRunError(code::kInputPastEndOfFile, io) : EndRun(io, 0);
    EXPECT_EQ(CodeNumber(code::kDiskFull), status);
    EXPECT_EQ(c.console, disk.console());
    EXPECT_EQ(1, host.faultsFired());
    EXPECT_EQ(0u, disk.openHandleCount());
    EXPECT_EQ("", disk.FileContents("C:\\TWO.OUT"));
    const FailureNote& note = io.files.failure();
    EXPECT_EQ("C:\\ONE.OUT", note.name());
    EXPECT_EQ(FileStep::kWriting, note.step());
    EXPECT_EQ(0, note.line());
  }
}

TEST(LocationTextTest, NamesTheEndOfTheRunAndTheFileInHexadecimal) {
  // The number becomes four hexadecimal digits, in capitals and padded with zeros, so 255 reads
  // 00FF.
  EXPECT_EQ(" in module TAGMIX   at address 0007:0002", LocationText(2).view());
  EXPECT_EQ(" in module TAGMIX   at address 0007:00FF", LocationText(255).view());
  EXPECT_EQ(" in module TAGMIX   at address 0007:0001", LocationText(1).view());
}

}  // namespace
}  // namespace tagmix::test
