#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/drive_table.h"
#include "host/fault.h"
#include "host/posix/path_walk.h"

namespace tagmix::posix {

/// The host's own drive, whose root is the host's root directory.
constexpr char kHostDrive = 'C';

/// The path of `name` in the host directory `directory`.
std::string JoinHostPath(const std::string& directory, std::string_view name);
/// The directory that holds a host path; "/" for the root's entries.
std::string ParentOf(const std::string& hostPath);
/// The components of a host path: HostDirectoryOf it with "/".
HostDirectory ComponentsOf(std::string_view hostPath);

/// How `folder` (a descriptor) spells `component`: the entry spelled exactly
/// so, else the first in byte order that differs from it only in ASCII
/// letter case, else the component as given.
std::string EntryNameIn(int folder, const std::string& component);

/// Where a full DOS path leads on the host: the steps of a walk from the
/// host's root, or the fault an open of it meets (with the steps where the
/// path leads somewhere that the host refuses).
struct HostLocation {
  std::vector<WalkStep> steps;
  Fault fault = Fault::kNone;
};

/// A mapped drive leads below its directory, and one whose directory was
/// missing at start is not ready (its steps, where its variable named a
/// directory, lead below that one); one found only through a link the host
/// refuses is refused (kAccessDenied); the host's own C: is its root. The
/// drive's directory is walked as the host found it at start, the
/// components of the path case-blind. A path on any other drive, one that is
/// not absolute, or one holding a NUL (which the system would take for its
/// end) leads nowhere.
HostLocation Locate(const DriveTable& drives, std::string_view fullPath);

}  // namespace tagmix::posix
