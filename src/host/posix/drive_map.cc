#include "host/posix/drive_map.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/posix/path_location.h"

namespace tagmix::posix {

namespace {

// The directory a drive variable names, links followed and a relative name
// taken from the working directory; none when it is missing or no directory,
// which makes the drive one that is not ready.
std::optional<HostDirectory> ResolvedDirectory(const std::string& directory) {
  if (directory.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(directory.c_str(), nullptr),
                                                  &std::free);
  if (resolved == nullptr || !IsDirectory(resolved.get())) return std::nullopt;
  return ComponentsOf(resolved.get());
}

}  // namespace

std::optional<std::string> WorkingDirectory() {
  std::string directory(256, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  // Older systems mark a directory outside the process's root this way.
  if (directory.empty() || directory[0] != '/') return std::nullopt;
  return directory;
}

DriveTable MakeDriveTable(const std::vector<DriveVariable>& driveMap) {
  std::vector<MappedDrive> drives;
  drives.reserve(driveMap.size());
  for (const DriveVariable& variable : driveMap) {
    drives.push_back(MappedDrive{variable.letter, ResolvedDirectory(variable.directory)});
  }
  std::optional<std::string> working = WorkingDirectory();
  std::optional<HostDirectory> workingDirectory;
  if (working) workingDirectory = ComponentsOf(*working);
  return DriveTable(drives, workingDirectory, kHostDrive);
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tagmix::posix
