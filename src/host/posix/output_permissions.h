#pragma once

#include <sys/stat.h>

#include "host/fault.h"

namespace tagmix::posix {

/// The group and other permission bits of a mode.
constexpr mode_t kGroupAndOther = 077;

/// Takes from a regular output the group and other permission bits that
/// `allowed` lacks, before anything is written to it (the board's control
/// file may hold passwords, and the output must not show them to more users
/// than the input does); refused where this user may not change them (it is
/// not the owner). A file of this user's on a file system that refuses every
/// change of mode (FAT without `quiet`, which shows one mode for all its
/// files) has nothing that could be narrowed: it is written as it is.
Fault NarrowPermissions(int fd, const struct stat& status, mode_t allowed);

}  // namespace tagmix::posix
