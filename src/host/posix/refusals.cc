#include "host/posix/refusals.h"

#include <cerrno>

namespace tagmix::posix {

// ENOENT is taken as a missing last component here; the path walk tells a
// missing directory apart. EEXIST only comes from CreateNewFile, where an
// entry that stays in the way is what DOS refuses with access denied.
namespace {

Fault::Kind KindForErrno(int error) {
  switch (error) {
    case ENOENT:
      return Fault::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return Fault::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return Fault::kAccessDenied;
    case EROFS:
      return Fault::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return Fault::kTooManyOpenFiles;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK:
      return Fault::kLockViolation;
    case ETXTBSY:
    case EBUSY:
      return Fault::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault::kDiskFull;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return Fault::kNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return Fault::kUnknownMedia;
#endif
    case EIO:
      return Fault::kHardwareError;
    default:
      return Fault::kOtherRefusal;
  }
}

}  // namespace

Fault FaultForErrno(int error) { return Fault(KindForErrno(error), error); }

std::string_view OwnRefusalText(int number) {
  switch (number) {
    case kUntrustedLink:
      return "a link in a folder others may write, not the run user's or the folder owner's";
    case kOutputOfAnotherUser:
      return "a file in a folder others may write, not the run user's, the folder owner's or "
             "the control file owner's";
    case kOutputWithSecondName:
      return "a file in a folder others may write, with a second name (a hard link)";
    case kKernelFileInput:
      return "a file of the kernel's procfs or sysfs, which is no input";
    default:
      return "";
  }
}

}  // namespace tagmix::posix
