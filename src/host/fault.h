#pragma once

#include <cstdint>
#include <string_view>

namespace tagmix {

/// Why the host refused an operation, in the terms DOS reports them: the
/// extended error of a refused call, or the kind of a critical (hardware)
/// error. The host only says what happened; which RunError code that becomes
/// depends on the operation and is decided in one table (textio/fault_codes.h).
enum class Fault : std::uint8_t {
  kNone = 0,

  // Refusals of a call.
  kFileNotFound,      ///< No file of that name.
  kPathNotFound,      ///< A directory of the path does not exist.
  kTooManyOpenFiles,  ///< No free file handle.
  kAccessDenied,      ///< Read-only file, directory of that name, no permission.
  kSharingViolation,  ///< Another program holds the file in a conflicting mode.
  kLockViolation,     ///< A locked region of the file.
  kDirectoryFull,     ///< No room for another directory entry.
  kDiskFull,          ///< No room for the bytes written (a short write).
  kOtherRefusal,      ///< Anything else the host cannot name more closely.

  // Critical errors, which DOS would have raised through its critical-error
  // notification and which tagmix never retries.
  kWriteProtected,  ///< Critical error 0.
  kUnknownUnit,     ///< Critical error 1.
  kNotReady,        ///< Critical error 2: drive or device not ready, no medium.
  kUnknownMedia,    ///< Critical error 7: the medium's type is not recognised.
  kOutOfPaper,      ///< Critical error 9.
  kWriteFault,      ///< Critical error 10.
  kHardwareError,   ///< Any other critical error: data, seek, read fault, general failure.
};

/// True for the faults that DOS reports as critical errors.
constexpr bool IsCriticalFault(Fault fault) { return fault >= Fault::kWriteProtected; }

/// A short name of the fault, for test output.
std::string_view FaultName(Fault fault);

}  // namespace tagmix
