#include "host/posix/output_owner.h"

#include <unistd.h>

namespace tagmix::posix {

void GiveControlFileOwner(int fd, struct stat& status, const std::optional<FileOwner>& owner) {
  if (!owner || !S_ISREG(status.st_mode) || status.st_nlink > 1) return;
  if (status.st_uid == owner->user && status.st_gid == owner->group) return;
  uid_t user = ::geteuid() == 0 ? owner->user : static_cast<uid_t>(-1);
  if (::fchown(fd, user, owner->group) != 0) return;
  // Taken again, not worked out: the system may have cleared the set-user
  // and set-group bits with the change, and the permissions narrowed next
  // are set from this mode, which must not bring them back.
  ::fstat(fd, &status);
}

mode_t PermissionsForOwner(const struct stat& status, const std::optional<FileOwner>& owner,
                           mode_t allowed) {
  if (owner && status.st_gid != owner->group) allowed &= ~static_cast<mode_t>(S_IRWXG);
  return allowed;
}

}  // namespace tagmix::posix
