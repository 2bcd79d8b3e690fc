#pragma once

#include <sys/stat.h>

#include <string>

#include "host/fault.h"

namespace tagmix::posix {

/// Where a host path leads once its links are followed, as the system would
/// follow them, except that a link planted in a shared sticky directory by
/// anyone but this user or the directory's owner is refused: kAccessDenied.
/// From the first component that cannot be looked at (a missing file), the
/// rest of the path stays as given, for the open to report. `lastIsLink` says
/// that the path still ends in a link, one in a trusted directory whose text
/// names no file (such as /proc/self/fd/0, which leads to a pipe): the system
/// is left to follow that one.
struct FollowedPath {
  std::string hostPath;
  Fault fault = Fault::kNone;
  bool lastIsLink = false;
};

FollowedPath FollowTrustedLinks(const std::string& hostPath);

/// An existing output in a shared sticky directory that belongs to neither
/// this user nor the directory's owner: someone handed the run a file of
/// theirs to fill (kAccessDenied).
Fault FaultOfOwner(const struct stat& status, const std::string& directoryPath);

}  // namespace tagmix::posix
