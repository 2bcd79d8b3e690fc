/*
 * Turns a host fault into an error code by walking one constant table from top to bottom, so the
 * order of the rows is part of the logic. A row matches when its operation, fault and medium all
 * agree with the call, and the search stops there. Nothing is stored between calls, and the code
 * is returned rather than raised, which leaves callers free to raise it or, as in a close, hand it
 * back.
 */
#include "textio/fault_codes.h"

#include <cassert>
#include <optional>

#include "base/run_error.h"

namespace tagmix {

namespace {

enum class Medium : std::uint8_t { kEither, kDisk, kDevice };

// One row: an empty operation or fault matches any.
struct FaultRow {
  std::optional<FileOperation> operation;
  std::optional<Fault> fault;
  // Splits faults whose code depends on the medium: kNotReady gives kDiskNotReady on a disk but
  // kDeviceTimeout on a device.
  Medium medium;
  ErrorCode code;
};

using Op = FileOperation;

// The first row that matches decides. A sharing or lock violation comes
// first whatever else is reported; then the critical errors, which mean the
// same in every operation; then what each operation makes of a refusal.
constexpr FaultRow kFaultTable[] = {
    {std::nullopt, Fault::kSharingViolation, Medium::kEither, code::kPermissionDenied},
    {std::nullopt, Fault::kLockViolation, Medium::kEither, code::kPermissionDenied},

    {std::nullopt, Fault::kWriteProtected, Medium::kEither, code::kPermissionDenied},
    {std::nullopt, Fault::kUnknownUnit, Medium::kEither, code::kDeviceUnavailable},
    {std::nullopt, Fault::kOutOfPaper, Medium::kEither, code::kOutOfPaper},
    {std::nullopt, Fault::kWriteFault, Medium::kEither, code::kDeviceFault},
    {std::nullopt, Fault::kNotReady, Medium::kDisk, code::kDiskNotReady},
    {std::nullopt, Fault::kNotReady, Medium::kDevice, code::kDeviceTimeout},
    {std::nullopt, Fault::kUnknownMedia, Medium::kDisk, code::kDiskMediaError},
    {std::nullopt, Fault::kUnknownMedia, Medium::kDevice, code::kDeviceIoError},
    {std::nullopt, Fault::kHardwareError, Medium::kEither, code::kDeviceIoError},

    {Op::kOpenForReading, Fault::kPathNotFound, Medium::kEither, code::kPathNotFound},
    {Op::kOpenForReading, Fault::kAccessDenied, Medium::kEither, code::kPathFileAccessError},
    {Op::kOpenForReading, std::nullopt, Medium::kEither, code::kFileNotFound},

    {Op::kOpenForWriting, Fault::kPathNotFound, Medium::kEither, code::kPathNotFound},
    {Op::kOpenForWriting, Fault::kAccessDenied, Medium::kEither, code::kPathFileAccessError},
    {Op::kOpenForWriting, Fault::kDirectoryFull, Medium::kEither, code::kTooManyFiles},
    {Op::kOpenForWriting, std::nullopt, Medium::kEither, code::kTooManyFiles},

    {Op::kRead, std::nullopt, Medium::kDisk, code::kPathFileAccessError},
    {Op::kRead, std::nullopt, Medium::kDevice, code::kDeviceIoError},

    {Op::kWrite, Fault::kDiskFull, Medium::kEither, code::kDiskFull},
    {Op::kWrite, std::nullopt, Medium::kEither, code::kPathFileAccessError},

    {Op::kSetRawMode, std::nullopt, Medium::kEither, code::kDeviceIoError},
};

bool Matches(const FaultRow& row, FileOperation operation, Fault fault, bool onDevice) {
  if (row.operation && *row.operation != operation) return false;
  if (row.fault && *row.fault != fault) return false;
  // A row bound to one medium is settled by onDevice alone; kEither falls through to true.
  if (row.medium == Medium::kDisk) return !onDevice;
  if (row.medium == Medium::kDevice) return onDevice;
  return true;
}

}  // namespace

ErrorCode CodeForFault(FileOperation operation, Fault fault, bool onDevice) {
  assert(fault != Fault::kNone && "CodeForFault asked about an operation that succeeded");
  // A kRead on a disk with kNotReady stops at the kNotReady row for kDisk and gives kDiskNotReady;
  // were the kRead rows placed higher, it would give kPathFileAccessError.
  for (const FaultRow& row : kFaultTable) {
    if (Matches(row, operation, fault, onDevice)) return row.code;
  }
  // Holds only while each operation keeps a row with an empty fault for both media; kRead needs
  // two, one per medium. A new operation needs the same.
  assert(false && "every operation has a row that matches any fault");
  return code::kDeviceIoError;
}

}  // namespace tagmix
