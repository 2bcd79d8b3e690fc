/*
 * Gives a fault a short fixed phrase chosen by its kind alone, so two faults that compare equal
 * get the same text whatever their system error number or step. The views point at string
 * literals, so they stay valid for the whole run and cost no allocation.
 */
#include "host/fault.h"

namespace tagmix {

std::string_view FaultName(Fault fault) {
  switch (fault.kind()) {
    case Fault::kNone:
      return "none";
    case Fault::kFileNotFound:
      return "file not found";
    case Fault::kPathNotFound:
      return "path not found";
    case Fault::kTooManyOpenFiles:
      return "too many open files";
    case Fault::kAccessDenied:
      return "access denied";
    case Fault::kSharingViolation:
      return "sharing violation";
    case Fault::kLockViolation:
      return "lock violation";
    case Fault::kDirectoryFull:
      return "directory full";
    case Fault::kDiskFull:
      return "disk full";
    case Fault::kOtherRefusal:
      return "other refusal";
    case Fault::kWriteProtected:
      return "write protected";
    case Fault::kUnknownUnit:
      return "unknown unit";
    case Fault::kNotReady:
      return "not ready";
    case Fault::kUnknownMedia:
      return "unknown media";
    case Fault::kOutOfPaper:
      return "out of paper";
    case Fault::kWriteFault:
      return "write fault";
    case Fault::kHardwareError:
      return "hardware error";
  }
  // Only a kind outside the enumerators, such as a cast could make, gets here.
  return "?";
}

}  // namespace tagmix
