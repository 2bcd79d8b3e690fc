#include "host/posix/path_location.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "base/ascii_case.h"
#include "base/path_components.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;

// How `directory` spells `component`. The first entry in byte order among
// those that differ only in case makes the choice independent of the order in
// which the file system lists them. When nothing matches, or the directory
// cannot be read, the component stays as given and the system's own answer
// to the open decides.
std::string EntryNameFor(const std::string& directory, const std::string& component) {
  struct stat status;
  std::string exact = JoinHostPath(directory, component);
  if (::lstat(exact.c_str(), &status) == 0 || errno != ENOENT) return component;
  DirectoryStream stream(::opendir(directory.c_str()), &::closedir);
  if (stream == nullptr) return component;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(stream.get())) {
    std::string_view name = entry->d_name;
    if (EqualIgnoringAsciiCase(name, component) && (!best || name < *best)) best = name;
  }
  return best.value_or(component);
}

}  // namespace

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

bool IsDirectory(const std::string& hostPath) {
  struct stat status;
  return ::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

HostDirectory ComponentsOf(std::string_view hostPath) { return HostDirectoryOf(hostPath, "/"); }

Fault FaultForPath(const std::string& hostPath, int error) {
  if (error == ENOENT && !IsDirectory(ParentOf(hostPath))) {
    return Fault(Fault::kPathNotFound, error);
  }
  return FaultForErrno(error);
}

HostLocation Locate(const DriveTable& drives, std::string_view fullPath) {
  if (fullPath.size() < 3 || fullPath[1] != ':' || !IsPathSeparator(fullPath[2]) ||
      fullPath.find('\0') != std::string_view::npos) {
    return {"", Fault::kPathNotFound};
  }
  char drive = AsciiCapital(fullPath[0]);
  std::string hostPath = "/";
  if (const MappedDrive* mapped = drives.Find(drive)) {
    if (!mapped->root) return {"", Fault::kNotReady};
    for (const std::string& component : *mapped->root) hostPath = JoinHostPath(hostPath, component);
  } else if (drive != kHostDrive) {
    return {"", Fault::kPathNotFound};
  }
  std::size_t start = 3;
  while (start < fullPath.size()) {
    std::size_t end = start;
    while (end < fullPath.size() && !IsPathSeparator(fullPath[end])) ++end;
    if (end > start) {
      std::string component(fullPath.substr(start, end - start));
      hostPath = JoinHostPath(hostPath, EntryNameFor(hostPath, component));
    }
    start = end + 1;
  }
  return {hostPath, Fault::kNone};
}

}  // namespace tagmix::posix
