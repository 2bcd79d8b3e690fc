/*
 * Pins down the error number that CodeForFault gives for a file operation, a host fault and the
 * kind of file it struck. A single table feeds a single loop, grouped so that faults with the same
 * answer in every operation come first and those that depend on the operation follow.
 */
#include "textio/fault_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace tagmix::test {
namespace {

using Op = FileOperation;
// Names for the onDevice column. The flag decides some codes: kNotReady gives 71 for a disk file
// but 24 for a device.
constexpr bool kDisk = false;
constexpr bool kDevice = true;

struct FaultCase {
  Op operation;
  Fault fault;
  bool onDevice;
  // A plain number, not an ErrorCode, so that the table states the value itself and a failure
  // prints it.
  std::int16_t want;
};

TEST(CodeForFaultTest, MapsEachOperationsFaults) {
  // The operation counts as much as the fault: kOtherRefusal gives 53 from an open for reading, 67
  // from an open for writing and 75 from a read on disk.
  const FaultCase cases[] = {
      // Sharing and locking come first, in every operation.
      {Op::kOpenForReading, Fault::kSharingViolation, kDisk, 70},
      {Op::kOpenForWriting, Fault::kLockViolation, kDisk, 70},
      {Op::kRead, Fault::kLockViolation, kDevice, 70},
      {Op::kWrite, Fault::kSharingViolation, kDisk, 70},
      {Op::kSetRawMode, Fault::kSharingViolation, kDevice, 70},

      // Critical errors mean the same in every operation.
      {Op::kWrite, Fault::kWriteProtected, kDisk, 70},
      {Op::kOpenForReading, Fault::kUnknownUnit, kDisk, 68},
      {Op::kWrite, Fault::kOutOfPaper, kDevice, 27},
      {Op::kWrite, Fault::kWriteFault, kDisk, 25},
      {Op::kOpenForReading, Fault::kNotReady, kDisk, 71},
      {Op::kRead, Fault::kNotReady, kDevice, 24},
      {Op::kOpenForWriting, Fault::kUnknownMedia, kDisk, 72},
      {Op::kRead, Fault::kUnknownMedia, kDevice, 57},
      {Op::kRead, Fault::kHardwareError, kDisk, 57},
      {Op::kSetRawMode, Fault::kNotReady, kDevice, 24},

      {Op::kOpenForReading, Fault::kPathNotFound, kDisk, 76},
      {Op::kOpenForReading, Fault::kAccessDenied, kDisk, 75},
      {Op::kOpenForReading, Fault::kFileNotFound, kDisk, 53},
      {Op::kOpenForReading, Fault::kTooManyOpenFiles, kDisk, 53},
      {Op::kOpenForReading, Fault::kOtherRefusal, kDevice, 53},

      {Op::kOpenForWriting, Fault::kPathNotFound, kDisk, 76},
      {Op::kOpenForWriting, Fault::kAccessDenied, kDisk, 75},
      {Op::kOpenForWriting, Fault::kDirectoryFull, kDisk, 67},
      {Op::kOpenForWriting, Fault::kTooManyOpenFiles, kDisk, 67},
      {Op::kOpenForWriting, Fault::kOtherRefusal, kDisk, 67},

      {Op::kRead, Fault::kAccessDenied, kDisk, 75},
      {Op::kRead, Fault::kOtherRefusal, kDisk, 75},
      {Op::kRead, Fault::kAccessDenied, kDevice, 57},

      {Op::kWrite, Fault::kDiskFull, kDisk, 61},
      {Op::kWrite, Fault::kAccessDenied, kDisk, 75},
      {Op::kWrite, Fault::kOtherRefusal, kDisk, 75},

      {Op::kSetRawMode, Fault::kOtherRefusal, kDevice, 57},
  };
  for (const FaultCase& c : cases) {
    // The operation shows as its enumerator's number and the fault by name; with the kind of file,
    // that singles out the failing row.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.operation)) + " " +
                 std::string(FaultName(c.fault)) + (c.onDevice ? " device" : " disk"));
    EXPECT_EQ(c.want, CodeNumber(CodeForFault(c.operation, c.fault, c.onDevice)));
  }
}

}  // namespace
}  // namespace tagmix::test
