#include "host/posix/output_permissions.h"

#include <cerrno>

#include "host/posix/refusals.h"

namespace tagmix::posix {

Fault NarrowPermissions(int fd, const struct stat& status, mode_t allowed) {
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  mode_t extra = status.st_mode & kGroupAndOther & ~allowed;
  if (extra == 0) return Fault::kNone;
  if (::fchmod(fd, status.st_mode & 07777 & ~extra) != 0) return FaultForErrno(errno);
  return Fault::kNone;
}

}  // namespace tagmix::posix
