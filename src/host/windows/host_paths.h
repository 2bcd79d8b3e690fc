#pragma once

#include <string>
#include <string_view>

#include "host/drive_table.h"

namespace tagmix::windows {

/// The prefixes of the system's long paths, which turn off its name rules
/// (no device names, no length limit): a drive's and a share's.
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

/// A directory of the system as the drive table takes it, in UTF-8: the
/// volume first ("Z:" or "\\server\share"), then the components.
HostDirectory DirectoryOf(std::wstring_view path);

/// The "\\?\" form of a directory of the drive table.
std::wstring LongPathOf(const HostDirectory& directory);

/// The "\\?\" form of a directory of the drive table, as a path that opens
/// it: a volume alone needs its root's backslash, or it names the device.
std::wstring OpenablePathOf(const HostDirectory& directory);

}  // namespace tagmix::windows
