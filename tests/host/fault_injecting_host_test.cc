/*
 * Checks a host that wraps another one, passing calls on and logging them, and answering chosen
 * calls with a fault instead. A MemoryHost beneath plays the disk, so the tests can compare what
 * the wrapper reports with what reached the disk. Faults are armed by a call's place in the
 * sequence, which makes the order of the calls part of each test.
 */
#include "host/fault_injecting_host.h"

#include <gtest/gtest.h>

#include "host/memory_host.h"

namespace tagmix::test {
namespace {

TEST(FaultInjectingHostTest, InjectedFaultsFireOnTheChosenCall) {
  MemoryHost disk;
  FaultInjectingHost host(disk);
  disk.AddFile("C:\\A", "x");
  // This 2 counts opens for reading alone, while the 4 below counts calls of every kind. The
  // refused open takes a number as well, so the second read is call 4.
  host.FailOn(HostOp::kOpenForReading, 2, Fault::kSharingViolation);
  host.FailAtCall(4, Fault::kNotReady);
  OpenResult first = host.OpenForReading("C:\\A");  // call 1
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(Fault::kSharingViolation, host.OpenForReading("C:\\A").fault);  // call 2
  char byte;
  EXPECT_EQ(1u, host.Read(first.handle, &byte, 1).count);                // call 3
  EXPECT_EQ(Fault::kNotReady, host.Read(first.handle, &byte, 1).fault);  // call 4
  EXPECT_EQ(2, host.faultsFired());
  EXPECT_EQ(4u, host.calls().size());
  // The refused open never reached the disk, so only one handle was given.
  EXPECT_EQ(1u, disk.openHandleCount());

  host.FailOn(HostOp::kClose, 1, Fault::kHardwareError, FaultMode::kPersistent);
  EXPECT_EQ(Fault::kHardwareError, host.Close(first.handle));
  // A refused close still frees the handle below.
  EXPECT_EQ(0u, disk.openHandleCount());
  EXPECT_EQ(0u, host.openHandleCount());
}

TEST(FaultInjectingHostTest, LogsEachCallWithItsFileConsoleAndResult) {
  MemoryHost disk;
  FaultInjectingHost host(disk);
  disk.AddFile("C:\\IN", "abcde");
  // IN already takes 5 of the 7 bytes, which leaves 2 for OUT.
  disk.SetCapacity('C', 7);
  host.LimitReadsTo(3);
  std::vector<std::string> seen;
  host.WatchCalls([&](const HostCall& call) {
    seen.push_back(std::string(HostOpName(call.op)) + " " + call.path);
  });

  OpenResult in = host.OpenForReading("C:\\IN");
  char buffer[8];
  EXPECT_EQ(3u, host.Read(in.handle, buffer, sizeof buffer).count);
  // Console output gets no entry in the log; it shows only as consoleBefore going from 0 to 2 in
  // the entries that follow.
  host.WriteToConsole("12");
  OpenResult out = host.CreateNewFile("C:\\OUT");
  EXPECT_EQ(2u, host.Write(out.handle, "wxyz", 4).count);  // the disk is full after 2
  // The count includes calls made before the fault was armed: the short write was the first, so
  // the very next write is the second.
  host.FailOn(HostOp::kWrite, 2, Fault::kAccessDenied);
  EXPECT_EQ(Fault::kAccessDenied, host.Write(out.handle, "w", 1).fault);
  EXPECT_EQ(Fault::kNone, host.Close(in.handle));

  struct Want {
    HostOp op;
    const char* path;
    std::size_t consoleBefore;
    std::size_t transferred;
    Fault fault;
  };
  const Want kWant[] = {
      {HostOp::kOpenForReading, "C:\\IN", 0, 0, Fault::kNone},
      {HostOp::kRead, "C:\\IN", 0, 3, Fault::kNone},
      {HostOp::kCreateNewFile, "C:\\OUT", 2, 0, Fault::kNone},
      {HostOp::kWrite, "C:\\OUT", 2, 2, Fault::kNone},
      {HostOp::kWrite, "C:\\OUT", 2, 0, Fault::kAccessDenied},
      {HostOp::kClose, "C:\\IN", 2, 0, Fault::kNone},
  };
  // This has to stop the test on a mismatch, since the loop indexes the log by the length of
  // kWant.
  ASSERT_EQ(std::size(kWant), host.calls().size());
  for (std::size_t i = 0; i < std::size(kWant); ++i) {
    SCOPED_TRACE(i);
    const HostCall& got = host.calls()[i];
    EXPECT_EQ(kWant[i].op, got.op);
    EXPECT_EQ(kWant[i].path, got.path);
    EXPECT_EQ(kWant[i].consoleBefore, got.consoleBefore);
    EXPECT_EQ(kWant[i].transferred, got.transferred);
    EXPECT_EQ(kWant[i].fault, got.fault);
    EXPECT_EQ(std::string(HostOpName(kWant[i].op)) + " " + kWant[i].path, seen[i]);
  }
  EXPECT_EQ(2, host.callsOf(HostOp::kWrite));
  EXPECT_EQ("12", disk.console());
  // IN was closed and OUT never was, so one handle remains.
  EXPECT_EQ(1u, host.openHandleCount());
}

}  // namespace
}  // namespace tagmix::test
