#pragma once

#include <sys/stat.h>

#include "host/fault.h"

namespace tagmix::posix {

/// The output's exclusive lock on a regular file, for this handle alone and
/// without waiting; held by another program: kLockViolation. An
/// open-file-description lock shares its lock space with the classic fcntl
/// locks other programs take, and unlike those it is not dropped when some
/// other handle of the same file is closed. It goes when the handle is
/// closed. On a file system without locks the file goes unlocked, and
/// `unlocked` says so. `status` is the handle's; anything but a regular file
/// is not locked.
Fault LockForWriting(int fd, const struct stat& status, bool& unlocked);

/// Inputs are never locked, so that the mail processor is never held up; but
/// a regular file that another program holds under a write lock is in the
/// middle of being written, which is how DOS's sharing rule refuses it:
/// kLockViolation. `status` is the handle's.
Fault FaultOfInputLocks(int fd, const struct stat& status);

}  // namespace tagmix::posix
