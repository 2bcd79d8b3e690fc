#include "host/windows/drive_map.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "host/windows/file_identity.h"
#include "host/windows/host_paths.h"
#include "host/windows/wide_text.h"

namespace tagmix::windows {

namespace {

// A directory that the drive map names: its full path, and its identity,
// none when it is missing or no directory, with the system's error number
// for why.
struct FoundDirectory {
  HostDirectory path;
  std::optional<FileIdentity> identity;
  DWORD missingError = 0;
};

// The directory a variable of the drive map names, by its full path; none
// when the name has no full path. Nothing here asks the system for the path
// it has for an open handle, which some systems (wine) cannot give for a long
// path.
std::optional<FoundDirectory> FindMappedDirectory(const std::string& directory) {
  std::wstring given = Widen(directory, CP_UTF8);
  std::optional<std::wstring> full = SystemText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(given.c_str(), size, buffer, nullptr);
  });
  if (!full) return std::nullopt;
  HostDirectory path = DirectoryOf(*full);
  if (path.empty()) return std::nullopt;
  DWORD missingError = 0;
  std::optional<FileIdentity> identity = DirectoryIdentity(OpenablePathOf(path), &missingError);
  return FoundDirectory{std::move(path), identity, missingError};
}

}  // namespace

std::optional<std::wstring> WorkingDirectory() {
  return SystemText(
      [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

std::vector<MappedDrive> ResolveDriveMap(const std::vector<DriveVariable>& driveMap,
                                         const std::optional<HostDirectory>& working) {
  std::vector<std::optional<FoundDirectory>> found;
  found.reserve(driveMap.size());
  for (const DriveVariable& variable : driveMap) {
    found.push_back(FindMappedDirectory(variable.directory));
  }
  // The identities of the working directory's first 1, 2, ... components.
  std::vector<std::optional<FileIdentity>> above;
  bool anyFound = std::any_of(found.begin(), found.end(),
                              [](const auto& f) { return f && f->identity.has_value(); });
  if (working && anyFound) {
    for (std::size_t depth = 1; depth <= working->size(); ++depth) {
      HostDirectory prefix(working->begin(), working->begin() + static_cast<std::ptrdiff_t>(depth));
      above.push_back(DirectoryIdentity(OpenablePathOf(prefix)));
    }
  }
  std::vector<MappedDrive> drives;
  drives.reserve(driveMap.size());
  for (std::size_t i = 0; i < driveMap.size(); ++i) {
    MappedDrive drive{driveMap[i].letter, std::nullopt};
    if (found[i] && !found[i]->identity) {
      // Not ready; its paths lead below the directory all the same, for a
      // failure to name.
      drive.missingRoot = std::move(found[i]->path);
      drive.missingError = static_cast<int>(found[i]->missingError);
    } else if (found[i]) {
      drive.root = std::move(found[i]->path);
      for (std::size_t depth = above.size(); depth > 0; --depth) {
        if (above[depth - 1] == found[i]->identity) {
          drive.root = HostDirectory(working->begin(),
                                     working->begin() + static_cast<std::ptrdiff_t>(depth));
          break;
        }
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::optional<std::string> EnvironmentVariable(const std::string& name) {
  std::wstring wideName = Widen(name, CP_UTF8);
  std::optional<std::wstring> value = SystemText([&](wchar_t* buffer, DWORD size) {
    return ::GetEnvironmentVariableW(wideName.c_str(), buffer, size);
  });
  if (!value) return std::nullopt;
  return Narrow(*value, CP_UTF8);
}

bool SameComponentIgnoringCase(std::string_view a, std::string_view b) {
  std::wstring wideA = Widen(a, CP_UTF8);
  std::wstring wideB = Widen(b, CP_UTF8);
  return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace tagmix::windows
