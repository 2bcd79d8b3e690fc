#pragma once

#include <sys/stat.h>

#include <optional>

#include "host/posix/link_policy.h"

namespace tagmix::posix {

/// Gives a regular output the control file's owner and group, as
/// `install -o -g` would, so that the board, which reads its control file as
/// its own user, can read the output once it takes the control file's place.
/// The superuser gives both; any other user only the group, and only where
/// the file is theirs and the group is one of theirs, as the system allows.
/// Nothing for a file with more than one hard link (the other names would be
/// given away too), nor without a control file that is a regular file
/// (`owner` none). Where the system refuses, the file keeps what it has.
/// `status` is the file's, brought up to date.
void GiveControlFileOwner(int fd, struct stat& status, const std::optional<FileOwner>& owner);

/// The group and other bits that an output of that status may keep, of
/// those the inputs allow (`allowed`): no group bits where it is not in the
/// control file's group, since its own group's members are not those the
/// control file lets read (a new file takes a setgid folder's group).
mode_t PermissionsForOwner(const struct stat& status, const std::optional<FileOwner>& owner,
                           mode_t allowed);

}  // namespace tagmix::posix
