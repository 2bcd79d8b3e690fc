#include "host/posix/output_permissions.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

// How a file system that keeps no modes refuses a change: FAT mounted without
// `quiet` says EPERM, FUSE file systems without the call ENOSYS or
// EOPNOTSUPP.
bool RefusesModes(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

// Whether the file system refuses every change of this file's mode, even one
// to the mode it has: then it shows one mode for all its files, which no
// change could narrow. Asked only of a file this user owns, whom any file
// system that keeps modes lets change them.
bool KeepsNoModes(int fd, const struct stat& status) {
  return status.st_uid == ::geteuid() && ::fchmod(fd, status.st_mode & 07777) != 0 &&
         RefusesModes(errno);
}

}  // namespace

Fault NarrowPermissions(int fd, const struct stat& status, mode_t allowed) {
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  mode_t extra = status.st_mode & kGroupAndOther & ~allowed;
  if (extra == 0) return Fault::kNone;
  if (::fchmod(fd, status.st_mode & 07777 & ~extra) == 0) return Fault::kNone;
  int error = errno;
  if (RefusesModes(error) && KeepsNoModes(fd, status)) return Fault::kNone;
  return FaultForErrno(error);
}

}  // namespace tagmix::posix
