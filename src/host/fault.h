#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tagmix {

/// Why the host refused an operation, in the terms DOS reports them: the
/// extended error of a refused call, or the kind of a critical (hardware)
/// error. The host only says what happened; which RunError code that becomes
/// depends on the operation and is decided in one table (textio/fault_codes.h).
///
/// With the kind the host passes up its own error number (errno on POSIX,
/// GetLastError on Windows; 0 when it has none), which it can put in words
/// (FileHost::SystemErrorText), and, for a call that does several things,
/// the step that was refused. A kind alone is a fault too, so that
/// `Fault::kDiskFull` is written where a fault is meant. Two faults are
/// equal when they are of one kind: the number and the step only explain it.
// (clang-format 14 takes the attribute for part of the name.)
// clang-format off
class [[nodiscard]] Fault {
 public:
  enum Kind : std::uint8_t {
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

  /// The part of an open that the system refused, where it is more than the
  /// open itself.
  enum class Step : std::uint8_t {
    kCall,                  ///< The call that was asked for.
    kLocking,               ///< Taking or testing the file's lock.
    kNarrowingPermissions,  ///< Taking permissions away from the output.
  };

  // NOLINTNEXTLINE(google-explicit-constructor): a kind is a fault.
  constexpr Fault(Kind kind = kNone) : kind_(kind) {}
  constexpr Fault(Kind kind, int systemError, Step step = Step::kCall)
      : kind_(kind), step_(step), systemError_(systemError) {}

  constexpr Kind kind() const { return kind_; }
  constexpr int systemError() const { return systemError_; }
  constexpr Step step() const { return step_; }
  /// The same fault, refused at that step.
  constexpr Fault During(Step step) const { return Fault(kind_, systemError_, step); }

  friend constexpr bool operator==(Fault a, Fault b) { return a.kind_ == b.kind_; }

 private:
  Kind kind_;
  Step step_ = Step::kCall;
  int systemError_ = 0;
};
// clang-format on

/// True for the faults that DOS reports as critical errors.
constexpr bool IsCriticalFault(Fault fault) { return fault.kind() >= Fault::kWriteProtected; }

/// Every fault but kNone, in the order of the enumeration: the refusals, then
/// the critical errors.
inline constexpr std::array<Fault, 16> kEveryFault = {
    Fault::kFileNotFound,   Fault::kPathNotFound,     Fault::kTooManyOpenFiles,
    Fault::kAccessDenied,   Fault::kSharingViolation, Fault::kLockViolation,
    Fault::kDirectoryFull,  Fault::kDiskFull,         Fault::kOtherRefusal,
    Fault::kWriteProtected, Fault::kUnknownUnit,      Fault::kNotReady,
    Fault::kUnknownMedia,   Fault::kOutOfPaper,       Fault::kWriteFault,
    Fault::kHardwareError,
};

/// The critical errors: the end of kEveryFault.
inline constexpr std::span<const Fault> kCriticalFaults =
    std::span<const Fault>(kEveryFault)
        .subspan(static_cast<std::size_t>(Fault::kWriteProtected) - 1);

/// A short name of the fault, for test output.
std::string_view FaultName(Fault fault);

}  // namespace tagmix
