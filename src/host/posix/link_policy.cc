#include "host/posix/link_policy.h"

#include <unistd.h>

namespace tagmix::posix {

bool IsOpenToOthers(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool IsTrustedLink(const struct stat& folder, uid_t owner) {
  return !IsOpenToOthers(folder) || owner == ::geteuid() || owner == folder.st_uid;
}

Fault FaultOfOutputOwner(const struct stat& status, const struct stat& folder,
                         const std::optional<FileOwner>& controlOwner) {
  if (!S_ISREG(status.st_mode) || !IsOpenToOthers(folder)) return Fault::kNone;
  // Whoever made the second name may have made it for a file they could
  // never write themselves.
  if (status.st_nlink > 1) return Fault(Fault::kAccessDenied, kOutputWithSecondName);
  uid_t owner = status.st_uid;
  if (owner == ::geteuid() || owner == folder.st_uid) return Fault::kNone;
  if (controlOwner && owner == controlOwner->user) return Fault::kNone;
  return Fault(Fault::kAccessDenied, kOutputOfAnotherUser);
}

}  // namespace tagmix::posix
