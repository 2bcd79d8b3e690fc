#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "host/drive_table.h"
#include "host/file_host.h"
#include "host/posix/link_policy.h"
#include "host/posix/output_permissions.h"

namespace tagmix::posix {

/// How a file is to be opened, besides its path.
struct OpenRequest {
  int flags = O_RDONLY;
  bool forWriting = false;
  mode_t allowed = kGroupAndOther;  // Group and other bits an output may keep.
};

/// The host path of a full path with its links followed, or the fault that
/// locating it or following them met.
FollowedPath Followed(const DriveTable& drives, const std::string& fullPath);

/// Opens a full path as asked, checked as the POSIX host's opens are: its
/// links judged, its type, device, owner and locks, and an output's
/// permissions narrowed. The handle, or the fault, with nothing left open.
OpenResult OpenPath(const DriveTable& drives, const std::string& fullPath,
                    const OpenRequest& request);

}  // namespace tagmix::posix
