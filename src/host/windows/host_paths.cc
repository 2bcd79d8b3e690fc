#include "host/windows/host_paths.h"

#include <windows.h>

#include "host/windows/wide_text.h"

namespace tagmix::windows {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

HostDirectory DirectoryOf(std::wstring_view path) {
  bool unc = false;
  if (path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
    path.remove_prefix(kLongUncPrefix.size());
    unc = true;
  } else if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
    path.remove_prefix(kLongPathPrefix.size());
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    path.remove_prefix(2);
    unc = true;
  }
  std::vector<std::wstring> parts = SplitComponents(path);
  HostDirectory directory;
  std::size_t first = 0;
  if (unc) {
    // The server and the share together name the volume.
    if (parts.size() < 2) return directory;
    directory.push_back(Narrow(L"\\\\" + parts[0] + L"\\" + parts[1], CP_UTF8));
    first = 2;
  }
  for (std::size_t i = first; i < parts.size(); ++i) directory.push_back(Narrow(parts[i], CP_UTF8));
  return directory;
}

std::wstring LongPathOf(const HostDirectory& directory) {
  std::wstring path;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    std::wstring part = Widen(directory[i], CP_UTF8);
    if (i == 0) {
      path = part.size() > 2 && IsSeparator(part[0]) ? std::wstring(kLongUncPrefix) + part.substr(2)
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
