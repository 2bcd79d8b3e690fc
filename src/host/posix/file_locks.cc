#include "host/posix/file_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/posix/interrupted_calls.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

// A whole-file lock of that type held by anyone but this open: none when the
// file is free, or when its file system has no locks.
bool HeldByOthers(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return RetryingInterrupted([&] { return ::fcntl(fd, F_OFD_GETLK, &lock); }) == 0 &&
         lock.l_type != F_UNLCK;
}

}  // namespace

Fault LockForWriting(int fd, const struct stat& status, bool& unlocked) {
  unlocked = false;
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (RetryingInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); }) == 0) {
    return Fault::kNone;
  }
  switch (errno) {
    case EAGAIN:
    case EACCES:
      return Fault(Fault::kLockViolation, errno);
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      // A file system without locks: the run goes on without, and reads
      // the file back at its end to learn whether another wrote it too.
      unlocked = true;
      return Fault::kNone;
    default:
      return FaultForErrno(errno);
  }
}

Fault FaultOfInputLocks(int fd, const struct stat& status) {
  return S_ISREG(status.st_mode) && HeldByOthers(fd, F_RDLCK) ? Fault::kLockViolation
                                                              : Fault::kNone;
}

}  // namespace tagmix::posix
