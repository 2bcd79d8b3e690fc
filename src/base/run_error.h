#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace tagmix {

/// The codes a RunError can carry. The value of each is its number: the exit
/// status of a run it ends and the number a report prints.
enum class ErrorCode : std::int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

/// The codes under their short spellings, `code::kDiskFull`.
namespace code {
using enum ErrorCode;
}  // namespace code

/// The number of a code, as the exit status and the reports show it.
constexpr int CodeNumber(ErrorCode code) { return static_cast<int>(code); }

/// The standard text of a code ("Disk full"); empty for a code tagmix never raises.
std::string_view StandardText(ErrorCode code);

/// A failure of the run. Thrown where the failure is known, caught only by
/// the error trap of the run sequence (run/error_trap.h).
class RunError : public std::exception {
 public:
  explicit RunError(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
};

/// Raises a RunError with the code; does not return.
[[noreturn]] void RaiseRunError(ErrorCode code);

}  // namespace tagmix
