#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/drive_table.h"

namespace tagmix::windows {

/// The prefixes of the system's long paths, which turn off its name rules
/// (no device names, no length limit): a drive's and a share's.
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

/// The components of a path, "\" or "/" between them, empty ones dropped.
template <typename Char>
std::vector<std::basic_string<Char>> SplitComponents(std::basic_string_view<Char> path) {
  std::vector<std::basic_string<Char>> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == Char('\\') || path[i] == Char('/')) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

/// A directory of the system as the drive table takes it, in UTF-8: the
/// volume first ("Z:" or "\\server\share"), then the components.
HostDirectory DirectoryOf(std::wstring_view path);

/// The "\\?\" form of a directory of the drive table.
std::wstring LongPathOf(const HostDirectory& directory);

/// The "\\?\" form of a directory of the drive table, as a path that opens
/// it: a volume alone needs its root's backslash, or it names the device.
std::wstring OpenablePathOf(const HostDirectory& directory);

}  // namespace tagmix::windows
