#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/drive_table.h"
#include "host/drive_variables.h"

namespace tagmix::posix {

/// The working directory as the system gives it ("/home/sysop/dos"); none
/// when it cannot be had (removed, or outside the process's root).
std::optional<std::string> WorkingDirectory();

/// The drive table of a drive map: each variable's directory with its links
/// followed as every open follows them and a relative name taken from the
/// working directory (a missing one, or one that is no directory, makes a
/// drive that is not ready; one reached only through a link that the host
/// refuses, a drive every open on which is refused), the working directory,
/// and the host's own C:.
DriveTable MakeDriveTable(const std::vector<DriveVariable>& driveMap);

/// An environment variable, its name matched as the system keeps it, letter
/// case included.
std::optional<std::string> EnvironmentVariable(const std::string& name);

}  // namespace tagmix::posix
