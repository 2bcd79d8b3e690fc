#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/drive_table.h"
#include "host/drive_variables.h"

namespace tagmix::windows {

/// The process's working directory as the system gives it.
std::optional<std::wstring> WorkingDirectory();

/// The drive map's directories as the drive table takes them, each found by
/// its full path; none for a directory that is missing or no directory. A
/// mapped directory that is the working directory or one above it is spelled
/// as the working directory spells it, found there by its identity, so that
/// a link or a short name in either still finds the drive that holds the
/// working directory; any other keeps its full path.
std::vector<MappedDrive> ResolveDriveMap(const std::vector<DriveVariable>& driveMap,
                                         const std::optional<HostDirectory>& working);

/// Whether two components name one entry, letter case aside as the file
/// system sets it aside.
bool SameComponentIgnoringCase(std::string_view a, std::string_view b);

/// An environment variable, in UTF-8.
std::optional<std::string> EnvironmentVariable(const std::string& name);

}  // namespace tagmix::windows
