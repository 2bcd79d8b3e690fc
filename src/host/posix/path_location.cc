#include "host/posix/path_location.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "base/ascii_case.h"
#include "base/path_components.h"
#include "host/posix/link_policy.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;

}  // namespace

// The first entry in byte order among those that differ only in case makes
// the choice independent of the order in which the file system lists them.
// When nothing matches, or the folder cannot be read, the component stays as
// given and the system's own answer to the open decides.
std::string EntryNameIn(int folder, const std::string& component) {
  struct stat status;
  if (::fstatat(folder, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
    return component;
  }
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return component;
  DirectoryStream stream(::fdopendir(listing), &::closedir);
  if (stream == nullptr) {
    ::close(listing);
    return component;
  }
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (EqualIgnoringAsciiCase(name, component) && (!best || name < *best)) best = name;
  }
  return best.value_or(component);
}

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ParentOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

HostDirectory ComponentsOf(std::string_view hostPath) { return HostDirectoryOf(hostPath, "/"); }

HostLocation Locate(const DriveTable& drives, std::string_view fullPath) {
  if (fullPath.size() < 3 || fullPath[1] != ':' || !IsPathSeparator(fullPath[2]) ||
      fullPath.find('\0') != std::string_view::npos) {
    return {{}, Fault::kPathNotFound};
  }
  char drive = AsciiCapital(fullPath[0]);
  HostLocation location;
  if (const MappedDrive* mapped = drives.Find(drive)) {
    // Not ready, or refused, with the steps kept to name where the drive
    // leads.
    const std::optional<HostDirectory>& directory =
        mapped->root ? mapped->root : mapped->missingRoot;
    if (!mapped->root) {
      location.fault = Fault(Fault::kNotReady, mapped->missingError);
    } else if (mapped->refusedLink) {
      location.fault = Fault(Fault::kAccessDenied, kUntrustedLink);
    }
    if (!directory) return location;
    for (const std::string& component : *directory) location.steps.push_back({component, false});
  } else if (drive != kHostDrive) {
    return {{}, Fault::kPathNotFound};
  }
  std::size_t start = 3;
  while (start < fullPath.size()) {
    std::size_t end = start;
    while (end < fullPath.size() && !IsPathSeparator(fullPath[end])) ++end;
    if (end > start) {
      location.steps.push_back({std::string(fullPath.substr(start, end - start)), true});
    }
    start = end + 1;
  }
  return location;
}

}  // namespace tagmix::posix
