#include "host/posix/drive_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/posix/link_policy.h"
#include "host/posix/path_location.h"
#include "host/posix/path_walk.h"

namespace tagmix::posix {

namespace {

// The drive of a drive variable: its directory walked as every open walks
// it, links judged, and a relative name taken from the working directory;
// not ready when it is missing or no directory. One found only through a
// link the walk refuses keeps the place the system would give it, for the
// working directory to be placed by, and refuses every open.
MappedDrive ResolvedDrive(const DriveVariable& variable,
                          const std::optional<std::string>& working) {
  MappedDrive drive{variable.letter, std::nullopt};
  const std::string& directory = variable.directory;
  if (directory.empty() || directory.find('\0') != std::string::npos) return drive;
  if (!directory.starts_with('/') && !working) return drive;
  std::string absolute = directory.starts_with('/') ? directory : JoinHostPath(*working, directory);
  std::vector<WalkStep> steps;
  for (std::string& component : ComponentsOf(absolute)) steps.push_back({std::move(component)});
  WalkedFile walked = WalkAndOpen(steps, FinalOpen{O_PATH | O_DIRECTORY});
  if (walked.fault == Fault::kNone) {
    drive.root = ComponentsOf(walked.hostPath);
  } else if (walked.fault.systemError() == kUntrustedLink) {
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(absolute.c_str(), nullptr),
                                                    &std::free);
    drive.root = ComponentsOf(resolved != nullptr ? std::string_view(resolved.get()) : absolute);
    drive.refusedLink = true;
  } else {
    drive.missingError = walked.fault.systemError();
    drive.missingRoot = ComponentsOf(absolute);
  }
  return drive;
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
  std::optional<std::string> working = WorkingDirectory();
  std::vector<MappedDrive> drives;
  drives.reserve(driveMap.size());
  for (const DriveVariable& variable : driveMap) drives.push_back(ResolvedDrive(variable, working));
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
