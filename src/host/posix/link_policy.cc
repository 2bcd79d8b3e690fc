#include "host/posix/link_policy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "host/posix/path_location.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

// A directory that every user may write in and that keeps each entry for
// its owner (the sticky bit), as /tmp is: anyone can plant a link or a file
// there under a name another user's run will open.
bool IsSharedStickyDirectory(const struct stat& directory) {
  return (directory.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// Whether an entry of that owner in that directory may be trusted by this
// run: the rule of the kernel's protected_symlinks and protected_regular,
// applied here whatever the system is set to. Outside a shared sticky
// directory only users trusted with the directory could have put it there.
bool IsTrustedEntry(const struct stat& directory, uid_t owner) {
  return !IsSharedStickyDirectory(directory) || owner == ::geteuid() || owner == directory.st_uid;
}

// The text of a link; empty when it cannot be read.
std::string LinkTarget(const std::string& hostPath, std::size_t size) {
  std::string target(size + 1, '\0');
  for (;;) {
    ssize_t length = ::readlink(hostPath.c_str(), target.data(), target.size());
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);  // The link grew since it was looked at.
  }
}

// As many links as the system follows in one path (Linux's MAXSYMLINKS).
constexpr int kMostLinks = 40;

}  // namespace

FollowedPath FollowTrustedLinks(const std::string& hostPath) {
  // Still to be looked at, the next component last.
  HostDirectory pending = ComponentsOf(hostPath);
  std::reverse(pending.begin(), pending.end());
  std::string followed = "/";
  int links = 0;
  auto rest = [&](std::string path) {
    while (!pending.empty()) {
      path = JoinHostPath(path, pending.back());
      pending.pop_back();
    }
    return path;
  };
  while (!pending.empty()) {
    std::string component = std::move(pending.back());
    pending.pop_back();
    if (component == ".") continue;
    // `followed` holds no link, so its parent is its parent on the disk.
    if (component == "..") {
      followed = ParentOf(followed);
      continue;
    }
    std::string candidate = JoinHostPath(followed, component);
    struct stat entry;
    if (::lstat(candidate.c_str(), &entry) != 0) return {rest(candidate)};
    if (!S_ISLNK(entry.st_mode)) {
      followed = std::move(candidate);
      continue;
    }
    struct stat directory;
    if (++links > kMostLinks) return {"", Fault::kPathNotFound};
    if (::stat(followed.c_str(), &directory) != 0) return {"", FaultForErrno(errno)};
    if (!IsTrustedEntry(directory, entry.st_uid)) return {"", Fault::kAccessDenied};
    std::string target = LinkTarget(candidate, static_cast<std::size_t>(entry.st_size));
    struct stat leadsTo;
    if (target.empty() ||
        ::lstat((target.starts_with('/') ? target : JoinHostPath(followed, target)).c_str(),
                &leadsTo) != 0) {
      // A trusted link whose text names nothing there: dangling, or one of
      // the system's own ("pipe:[1234]"), which only the system can follow.
      bool last = pending.empty();
      return {rest(candidate), Fault::kNone, last};
    }
    if (target.starts_with('/')) followed = "/";
    HostDirectory components = ComponentsOf(target);
    pending.insert(pending.end(), components.rbegin(), components.rend());
  }
  return {followed};
}

Fault FaultOfOwner(const struct stat& status, const std::string& directoryPath) {
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  struct stat directory;
  if (::stat(directoryPath.c_str(), &directory) != 0) return FaultForErrno(errno);
  return IsTrustedEntry(directory, status.st_uid) ? Fault::kNone : Fault::kAccessDenied;
}

}  // namespace tagmix::posix
