/*
 * Converts between system paths and the drive table's component lists. DirectoryOf strips the
 * prefix and folds server and share into one volume component; LongPathOf relies on that shape to
 * choose the prefix to put back, and OpenablePathOf builds on its result.
 */
#include "host/windows/host_paths.h"

#include <windows.h>

#include "base/path_components.h"
#include "host/windows/wide_text.h"

namespace tagmix::windows {

HostDirectory DirectoryOf(std::wstring_view path) {
  bool unc = false;
  // The share prefix must be tested first: it begins with the drive prefix, which would match too
  // and leave "UNC" as the first component.
  if (path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
    path.remove_prefix(kLongUncPrefix.size());
    unc = true;
  } else if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
    path.remove_prefix(kLongPathPrefix.size());
  } else if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    path.remove_prefix(2);
    unc = true;
  }
  HostDirectory directory = HostDirectoryOf(Narrow(path, CP_UTF8), kPathSeparators);
  if (unc) {
    // The server and the share together name the volume.
    if (directory.size() < 2) return {};
    directory[1] = "\\\\" + directory[0] + "\\" + directory[1];
    directory.erase(directory.begin());
  }
  return directory;
}

std::wstring LongPathOf(const HostDirectory& directory) {
  std::wstring path;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    std::wstring part = Widen(directory[i], CP_UTF8);
    if (i == 0) {
      // "\\srv\data" drops its two backslashes and becomes "\\?\UNC\srv\data"; "Z:" becomes
      // "\\?\Z:".
      path = part.size() > 2 && IsPathSeparator(part[0])
                 ? std::wstring(kLongUncPrefix) + part.substr(2)
                 : std::wstring(kLongPathPrefix) + part;
    } else {
      path += L'\\';
      path += part;
    }
  }
  return path;
}

std::wstring OpenablePathOf(const HostDirectory& directory) {
  std::wstring path = LongPathOf(directory);
  if (directory.size() == 1) path += L'\\';
  return path;
}

}  // namespace tagmix::windows
