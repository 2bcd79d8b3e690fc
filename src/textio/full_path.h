#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "host/file_host.h"

namespace tagmix {

/// Where BuildFullPath finds the current directory of each drive: "\" or
/// "\BBS\MAIL" (components as the host has them), or none for a drive the
/// host does not have.
using CurrentDirectoryOf = std::function<std::optional<std::string>(char drive)>;

/// A full path, or the RunError code that the name rules give the name.
struct FullPathResult {
  std::string path;               ///< "C:\BBS\AREAS.BBS"; empty on failure.
  std::optional<ErrorCode> code;  ///< None, or 64 (a name rule) or 68 (no such drive).
};

/// Builds the full DOS path of a file name by the name rules: drive, relative
/// and absolute names, "." and "..", 8.3 components with the ninth-character
/// rule, forbidden characters, wildcards, and at most 129 characters counting
/// the drive, the root and the components the name itself contributes (the
/// current directory's components are taken as the host has them and are not
/// checked or counted). Letters of the name become capitals. An empty
/// component (a doubled or trailing separator) is passed over, and "NAME."
/// is the name NAME with an empty extension. Pure: it never raises; it asks
/// `currentDirectory` only for a name that does not begin with a separator.
FullPathResult BuildFullPath(std::string_view name, char currentDrive,
                             const CurrentDirectoryOf& currentDirectory);

/// The full path of a file name on the host, from its current drive and
/// directories, by BuildFullPath. Raises RunError with the code the name rules
/// give the name (64 or 68) instead of returning it.
std::string HostFullPath(std::string_view name, FileHost& host);

}  // namespace tagmix
