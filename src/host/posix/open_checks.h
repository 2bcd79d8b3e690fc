#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "host/drive_table.h"
#include "host/file_host.h"
#include "host/posix/link_policy.h"
#include "host/posix/output_permissions.h"
#include "host/posix/path_walk.h"

namespace tagmix::posix {

/// How a file is to be opened, besides its path.
struct OpenRequest {
  int flags = O_RDONLY;
  bool forWriting = false;
  /// A new file, of mode `mode` less the umask (flags O_CREAT and O_EXCL).
  bool create = false;
  mode_t mode = 0;
  mode_t allowed = kGroupAndOther;  ///< Group and other bits an output may keep.
  /// The owner of the control file, the regular file open for reading; none
  /// when it is no regular file.
  std::optional<FileOwner> controlOwner;
};

/// What OpenPath opened: the handle or the fault, with the host path of the
/// folder it is in.
struct OpenedPath {
  OpenResult result;
  std::string folderPath;
  /// A create met an entry of that name already there, and opened nothing.
  bool existed = false;
  /// The status of the file opened, as the checks last saw it.
  struct stat status {};
};

/// Opens a full path as asked, checked as the POSIX host's opens are: its
/// links judged on the way (path_walk.h), its type, device, owner and locks;
/// an output is given the control file's owner where the run may, and its
/// permissions are narrowed. Nothing is left open when it is refused.
OpenedPath OpenPath(const DriveTable& drives, const std::string& fullPath,
                    const OpenRequest& request);

/// The host path a full path leads to, its links followed as for an open;
/// where it leads nowhere, as far as it could be followed and the rest as
/// given; empty for a path on no drive.
std::string HostPathOf(const DriveTable& drives, const std::string& fullPath);

/// The status of the file a full path leads to, its links followed and
/// judged as for an open; none when it leads nowhere or is refused.
std::optional<struct stat> StatusOfPath(const DriveTable& drives, const std::string& fullPath);

}  // namespace tagmix::posix
