#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace tagmix {

/// The codes a RunError can carry, with the standard texts of the general report.
namespace code {
inline constexpr std::int16_t kIllegalFunctionCall = 5;
inline constexpr std::int16_t kOverflow = 6;
inline constexpr std::int16_t kOutOfMemory = 7;
inline constexpr std::int16_t kSubscriptOutOfRange = 9;
inline constexpr std::int16_t kDivisionByZero = 11;
inline constexpr std::int16_t kTypeMismatch = 13;
inline constexpr std::int16_t kOutOfStringSpace = 14;
inline constexpr std::int16_t kDeviceTimeout = 24;
inline constexpr std::int16_t kDeviceFault = 25;
inline constexpr std::int16_t kOutOfPaper = 27;
inline constexpr std::int16_t kBadFileNameOrNumber = 52;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kBadFileMode = 54;
inline constexpr std::int16_t kFileAlreadyOpen = 55;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kDiskFull = 61;
inline constexpr std::int16_t kInputPastEndOfFile = 62;
inline constexpr std::int16_t kBadFileName = 64;
inline constexpr std::int16_t kTooManyFiles = 67;
inline constexpr std::int16_t kDeviceUnavailable = 68;
inline constexpr std::int16_t kPermissionDenied = 70;
inline constexpr std::int16_t kDiskNotReady = 71;
inline constexpr std::int16_t kDiskMediaError = 72;
inline constexpr std::int16_t kPathFileAccessError = 75;
inline constexpr std::int16_t kPathNotFound = 76;
}  // namespace code

/// The standard text of a code ("Disk full"); empty for a code tagmix never raises.
std::string_view StandardText(std::int16_t code);

/// A failure of the run. Thrown where the failure is known, caught only by
/// the error trap of the run sequence (run/error_trap.h).
class RunError : public std::exception {
 public:
  explicit RunError(std::int16_t code) : code_(code) {}
  std::int16_t code() const { return code_; }
  const char* what() const noexcept override;

 private:
  std::int16_t code_;
};

/// Raises a RunError with the code; does not return.
[[noreturn]] void RaiseRunError(std::int16_t code);

}  // namespace tagmix
