#include "textio/fault_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_oracle.h"

namespace tagmix::test {
namespace {

using Op = FileOperation;

// Each host operation of a run on a disk file, as the table knows it: the
// opens, creates and cuts of the output are its opening for writing, the
// close of a reader is a read and that of a writer, or its flush, a write.
struct OperationOnDisk {
  HostOp hostOp;
  FileRole role;
  Op operation;
};

constexpr OperationOnDisk kOperationsOnDisk[] = {
    {HostOp::kOpenForReading, FileRole::kInput, Op::kOpenForReading},
    {HostOp::kOpenForWriting, FileRole::kOutput, Op::kOpenForWriting},
    {HostOp::kCreateNewFile, FileRole::kOutput, Op::kOpenForWriting},
    {HostOp::kTruncate, FileRole::kOutput, Op::kOpenForWriting},
    {HostOp::kRead, FileRole::kInput, Op::kRead},
    {HostOp::kClose, FileRole::kInput, Op::kRead},
    {HostOp::kWrite, FileRole::kOutput, Op::kWrite},
    {HostOp::kFlush, FileRole::kOutput, Op::kWrite},
    {HostOp::kClose, FileRole::kOutput, Op::kWrite},
};

// On a disk file the table must give what the failure oracle works out from
// the rules, for every fault each operation can meet.
TEST(CodeForFaultTest, OnADiskMapsAsTheRulesSay) {
  for (const OperationOnDisk& at : kOperationsOnDisk) {
    for (Fault fault : FaultsOperationCanMeet(at.hostOp)) {
      SCOPED_TRACE(std::string(HostOpName(at.hostOp)) + " " + std::string(FaultName(fault)));
      EXPECT_EQ(ExpectedCode(at.hostOp, at.role, fault),
                CodeNumber(CodeForFault(at.operation, fault, /*onDevice=*/false)));
    }
  }
}

// What only a character device meets, which the oracle does not cover: a
// device that is not ready times out, and the rest of its failures are
// device I/O errors; sharing and locking stay 70.
TEST(CodeForFaultTest, OnACharacterDeviceMapsToTheDeviceCodes) {
  struct Case {
    Op operation;
    Fault fault;
    std::int16_t want;
  } const kCases[] = {
      {Op::kRead, Fault::kNotReady, 24},
      {Op::kSetRawMode, Fault::kNotReady, 24},
      {Op::kRead, Fault::kUnknownMedia, 57},
      {Op::kRead, Fault::kAccessDenied, 57},
      {Op::kSetRawMode, Fault::kOtherRefusal, 57},
      {Op::kSetRawMode, Fault::kSharingViolation, 70},
      {Op::kRead, Fault::kLockViolation, 70},
      {Op::kWrite, Fault::kOutOfPaper, 27},
      {Op::kOpenForReading, Fault::kOtherRefusal, 53},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.operation)) + " " +
                 std::string(FaultName(c.fault)));
    EXPECT_EQ(c.want, CodeNumber(CodeForFault(c.operation, c.fault, /*onDevice=*/true)));
  }
}

}  // namespace
}  // namespace tagmix::test
