#pragma once

#include <string>
#include <string_view>

#include "host/drive_table.h"
#include "host/fault.h"

namespace tagmix::posix {

/// The host's own drive, whose root is the host's root directory.
constexpr char kHostDrive = 'C';

/// The path of `name` in the host directory `directory`.
std::string JoinHostPath(const std::string& directory, std::string_view name);
/// The directory that holds a host path; "/" for the root's entries.
std::string ParentOf(const std::string& hostPath);
bool IsDirectory(const std::string& hostPath);
/// The components of a host path: HostDirectoryOf it with "/".
HostDirectory ComponentsOf(std::string_view hostPath);

/// The fault of an open of `hostPath` that the system refused with `error`.
/// The open call reports a missing file and a missing directory alike; this
/// tells them apart.
Fault FaultForPath(const std::string& hostPath, int error);

/// Where a full DOS path leads on the host: the host path, or the fault an
/// open of it meets.
struct HostLocation {
  std::string hostPath;
  Fault fault = Fault::kNone;
};

/// A mapped drive leads below its directory, and one whose directory was
/// missing at start is not ready; the host's own C: is its root. Each
/// component is spelled as the directory that holds it spells it, letter case
/// aside. A path on any other drive, one that is not absolute, or one holding
/// a NUL (which the system would take for its end) leads nowhere.
HostLocation Locate(const DriveTable& drives, std::string_view fullPath);

}  // namespace tagmix::posix
