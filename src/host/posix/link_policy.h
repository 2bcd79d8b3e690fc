#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

#include "host/fault.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

/// Whether anyone but the run's user and the folder's owner may write in a
/// folder, judged by its mode alone: its group or other write bit is set,
/// sticky bit or not (/tmp, a board folder root:bbs 2775). Anyone who may
/// write there can put a link or a file under a name that another user's
/// run will open.
bool IsOpenToOthers(const struct stat& folder);

/// Whether a link of that owner in that folder may be followed by this run:
/// the rule of the kernel's protected_symlinks, applied whatever the system
/// is set to, to every folder open to others. Elsewhere only users trusted
/// with the folder could have made it.
bool IsTrustedLink(const struct stat& folder, uid_t owner);

/// The owner and group of a file.
struct FileOwner {
  uid_t user = 0;
  gid_t group = 0;
};

/// An existing output in a folder open to others that someone may have
/// handed the run to fill: one that belongs to none of the run's user, the
/// folder's owner and the control file's owner (`controlOwner`, none when
/// the control file is no regular file), the rule of the kernel's
/// protected_regular; or one with more than one hard link, which may be a
/// file of any folder, the rule of its protected_hardlinks. kAccessDenied for
/// either, with kOutputOfAnotherUser or kOutputWithSecondName; anything that
/// is no regular file passes.
Fault FaultOfOutputOwner(const struct stat& status, const struct stat& folder,
                         const std::optional<FileOwner>& controlOwner);

}  // namespace tagmix::posix
