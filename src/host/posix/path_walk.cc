#include "host/posix/path_walk.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>

#include "host/posix/interrupted_calls.h"
#include "host/posix/link_policy.h"
#include "host/posix/path_location.h"
#include "host/posix/refusals.h"

#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

namespace tagmix::posix {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

namespace {

// A folder held only to look things up from it: no read permission needed,
// and a link in its place is refused rather than followed.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW;

// As many links as the system follows in one path (Linux's MAXSYMLINKS).
constexpr int kMostLinks = 40;

Descriptor OpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
  return Descriptor(RetryingInterrupted(
      [&] { return ::openat(folder, name, flags | O_CLOEXEC | O_NOCTTY, mode); }));
}

// Whether the kernel (or the emulator the program runs under) knows openat2.
// Asked once, before the first walk builds anything for it, with a size the
// call refuses before it reads anything (EINVAL, or ENOSYS where there is no
// such call): so every walk of a process, the first as well, takes the same
// steps and the same memory.
bool KernelHasOpenat2() {
#ifdef SYS_openat2
  static const bool has = ::syscall(SYS_openat2, AT_FDCWD, "", nullptr, 0) == 0 || errno != ENOSYS;
  return has;
#else
  return false;
#endif
}

// The folders that `names` ("a/b/c") spell below `folder`, opened in one
// call that refuses any link on the way; invalid when the call refuses.
Descriptor OpenFoldersBelow(int folder, const std::string& names) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd = RetryingInterrupted(
      [&] { return ::syscall(SYS_openat2, folder, names.c_str(), &how, sizeof how); });
  return Descriptor(static_cast<int>(fd));
#else
  (void)folder;
  (void)names;
  return Descriptor();
#endif
}

// The text of the link a descriptor holds (opened with O_PATH and
// O_NOFOLLOW), so that the link read is the link judged; empty when it
// cannot be read.
std::string LinkText(int link, std::size_t size) {
  std::string text(size + 1, '\0');
  for (;;) {
    ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

WalkedFile NotOpened(Fault fault) {
  WalkedFile walked;
  walked.fault = fault;
  return walked;
}

class Walk {
 public:
  Walk(const std::vector<WalkStep>& steps, const FinalOpen& final)
      : pending_(steps.rbegin(), steps.rend()), final_(final) {}

  WalkedFile Run() {
    WalkedFile walked = Steps();
    if (walked.fault != Fault::kNone && walked.hostPath.empty()) walked.hostPath = Reached();
    return walked;
  }

 private:
  WalkedFile Steps() {
    folder_ = OpenAt(AT_FDCWD, "/", kFolderFlags);
    if (!folder_.valid()) return NotOpened(FaultForErrno(errno));
    for (;;) {
      if (pending_.empty()) return Ended(OpenLast("."));
      OpenFoldersAhead();
      WalkStep step = std::move(pending_.back());
      pending_.pop_back();
      bool last = pending_.empty();
      if (step.name == "." || step.name == "..") {
        if (step.name == ".." && !Enter("..", ParentOf(folderPath_))) return FolderFault();
        continue;
      }
      std::string name = step.caseBlind ? EntryNameIn(folder_.get(), step.name) : step.name;
      current_ = name;
      if (last) {
        WalkedFile opened = OpenLast(name);
        if (opened.fault != Fault::kFileNotFound || !isLink_) return Ended(std::move(opened));
      } else if (Enter(name.c_str(), JoinHostPath(folderPath_, name))) {
        continue;
      } else if (errno != ENOTDIR && errno != ELOOP) {
        return FolderFault();
      }
      // Here `name` is a link, or was one a moment ago.
      if (std::optional<WalkedFile> refused = FollowLink(name, last)) {
        return Ended(*std::move(refused));
      }
    }
  }

  // The path as far as the walk got: the folder it was in, the component it
  // was at, and the rest as given.
  std::string Reached() const {
    std::string path = current_.empty() ? folderPath_ : JoinHostPath(folderPath_, current_);
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      path = JoinHostPath(path, it->name);
    }
    return path;
  }

  // Opens a folder below the current one and makes it current; false with
  // errno when it cannot be (ENOTDIR for a link or a file of that name).
  bool Enter(const char* name, std::string path) {
    Descriptor next = OpenAt(folder_.get(), name, kFolderFlags);
    if (!next.valid()) return false;
    folder_ = std::move(next);
    folderPath_ = std::move(path);
    current_.clear();
    return true;
  }

  // What the refusal of a folder on the way means: a missing one is a path
  // not found, as DOS reports it.
  static WalkedFile FolderFault() {
    return NotOpened(errno == ENOENT ? Fault(Fault::kPathNotFound, errno) : FaultForErrno(errno));
  }

  // The folders ahead that are plain names, all but the last component,
  // opened in one call where the kernel can; each one otherwise. Once that
  // call has refused, the folders are walked one at a time, until a link's
  // text puts new ones ahead.
  void OpenFoldersAhead() {
    if (!KernelHasOpenat2() || !foldersAheadUntried_) return;
    foldersAheadUntried_ = false;
    std::size_t count = 0;
    while (count + 1 < pending_.size()) {
      const std::string& name = pending_[pending_.size() - 1 - count].name;
      if (name.empty() || name == "." || name == "..") break;
      ++count;
    }
    if (count < 2) return;
    std::string names;
    std::string path = folderPath_;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& name = pending_[pending_.size() - 1 - i].name;
      if (i > 0) names += '/';
      names += name;
      path = JoinHostPath(path, name);
    }
    Descriptor folders = OpenFoldersBelow(folder_.get(), names);
    if (!folders.valid()) return;
    folder_ = std::move(folders);
    folderPath_ = std::move(path);
    current_.clear();
    pending_.resize(pending_.size() - count);
  }

  // Opens the last component from the current folder as asked, never
  // following a link; one met there is left for FollowLink (isLink_ set,
  // kFileNotFound).
  WalkedFile OpenLast(const std::string& name) {
    isLink_ = false;
    WalkedFile walked;
    walked.hostPath = name == "." ? folderPath_ : JoinHostPath(folderPath_, name);
    walked.folderPath = name == "." ? ParentOf(folderPath_) : folderPath_;
    bool create = (final_.flags & O_CREAT) != 0;
    struct stat status;
    if (!create && final_.beforeOpen != nullptr &&
        ::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISLNK(status.st_mode)) {
      if (Fault fault = final_.beforeOpen(status); fault != Fault::kNone) return NotOpened(fault);
    }
    walked.file = OpenAt(folder_.get(), name.c_str(), final_.flags | O_NOFOLLOW, final_.mode);
    if (walked.file.valid() && ::fstat(walked.file.get(), &walked.status) != 0) {
      return NotOpened(FaultForErrno(errno));
    }
    if (walked.file.valid() && (final_.flags & O_PATH) != 0 && S_ISLNK(walked.status.st_mode)) {
      // O_PATH with O_NOFOLLOW opens the link itself.
      walked.file = Descriptor();
      errno = ELOOP;
    }
    if (!walked.file.valid()) {
      int error = errno;
      if (create && error == EEXIST) {
        walked.existed = true;
        walked.fault = Fault(Fault::kAccessDenied, EEXIST);
        return walked;
      }
      // O_NOFOLLOW refuses a link with ELOOP, or with ENOTDIR where a
      // directory is asked for.
      isLink_ = !create && (error == ELOOP || error == ENOTDIR) &&
                ::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode);
      return NotOpened(isLink_ ? Fault(Fault::kFileNotFound, ELOOP) : FaultForErrno(error));
    }
    if (Fault fault = FolderStatus(folder_.get(), walked.folder); fault != Fault::kNone) {
      return NotOpened(fault);
    }
    return walked;
  }

  // The status of the folder a file was opened from, where the open asks for
  // it.
  Fault FolderStatus(int folder, struct stat& status) const {
    if (!final_.folderStatus || ::fstat(folder, &status) == 0) return Fault::kNone;
    return FaultForErrno(errno);
  }

  // Judges the link `name` of the current folder and puts its text in the
  // way ahead; the refusal when it may not be followed. An entry that is no
  // link by now (replaced since it was met) is met again.
  std::optional<WalkedFile> FollowLink(const std::string& name, bool last) {
    if (++links_ > kMostLinks) return NotOpened(Fault(Fault::kPathNotFound, ELOOP));
    Descriptor link = OpenAt(folder_.get(), name.c_str(), O_PATH | O_NOFOLLOW);
    struct stat linkStatus;
    struct stat folder;
    if (!link.valid() || ::fstat(link.get(), &linkStatus) != 0) {
      return NotOpened(errno == ENOENT && !last ? Fault(Fault::kPathNotFound, errno)
                                                : FaultForErrno(errno));
    }
    if (!S_ISLNK(linkStatus.st_mode)) {
      if (!last && !S_ISDIR(linkStatus.st_mode)) {
        return NotOpened(Fault(Fault::kPathNotFound, ENOTDIR));
      }
      pending_.push_back({name, false});
      return std::nullopt;
    }
    if (::fstat(folder_.get(), &folder) != 0) return NotOpened(FaultForErrno(errno));
    if (!IsTrustedLink(folder, linkStatus.st_uid)) {
      return NotOpened(Fault(Fault::kAccessDenied, kUntrustedLink));
    }
    std::string text = LinkText(link.get(), static_cast<std::size_t>(linkStatus.st_size));
    // Only the last link met may be left to the system, and only one whose
    // text names an entry of its own folder, which no one else may write:
    // the system then follows nothing that was not judged here.
    systemsLinkFolder_ = Descriptor();
    if (last && (final_.flags & O_CREAT) == 0 && !IsOpenToOthers(folder) &&
        text.find('/') == std::string::npos) {
      systemsLinkFolder_ = OpenAt(folder_.get(), ".", kFolderFlags);
      systemsLinkFolderPath_ = folderPath_;
      systemsLinkName_ = name;
    }
    if (text.empty()) {
      return NotOpened(last ? Fault(Fault::kFileNotFound, ENOENT)
                            : Fault(Fault::kPathNotFound, ENOENT));
    }
    if (text.starts_with('/')) {
      folder_ = OpenAt(AT_FDCWD, "/", kFolderFlags);
      if (!folder_.valid()) return NotOpened(FaultForErrno(errno));
      folderPath_ = "/";
    }
    HostDirectory components = ComponentsOf(text);
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
      pending_.push_back({std::move(*it), false});
    }
    foldersAheadUntried_ = true;
    current_.clear();
    return std::nullopt;
  }

  // The end of the walk: where the text of the last link met, at the end of
  // the path, led nowhere, the system follows that link itself (the pipe
  // that /proc/self/fd/0 stands for has no name to walk).
  WalkedFile Ended(WalkedFile walked) {
    bool nowhere = walked.fault == Fault::kFileNotFound || walked.fault == Fault::kPathNotFound;
    if (!nowhere || !systemsLinkFolder_.valid()) return walked;
    WalkedFile followed;
    followed.hostPath = JoinHostPath(systemsLinkFolderPath_, systemsLinkName_);
    followed.folderPath = std::move(systemsLinkFolderPath_);
    struct stat status;
    if (final_.beforeOpen != nullptr &&
        ::fstatat(systemsLinkFolder_.get(), systemsLinkName_.c_str(), &status, 0) == 0) {
      if (Fault fault = final_.beforeOpen(status); fault != Fault::kNone) return NotOpened(fault);
    }
    followed.file =
        OpenAt(systemsLinkFolder_.get(), systemsLinkName_.c_str(), final_.flags, final_.mode);
    if (!followed.file.valid() || ::fstat(followed.file.get(), &followed.status) != 0) {
      return NotOpened(FaultForErrno(errno));
    }
    if (Fault fault = FolderStatus(systemsLinkFolder_.get(), followed.folder);
        fault != Fault::kNone) {
      return NotOpened(fault);
    }
    return followed;
  }

  std::vector<WalkStep> pending_;  // The next step last.
  const FinalOpen& final_;
  Descriptor folder_;
  std::string folderPath_ = "/";
  int links_ = 0;
  std::string current_;  // The component being walked, as its folder spells it.
  bool isLink_ = false;  // The last OpenLast met a link.
  bool foldersAheadUntried_ = true;
  // The last link at the end of the path that only trusted users could
  // have put there, for Ended.
  Descriptor systemsLinkFolder_;
  std::string systemsLinkFolderPath_;
  std::string systemsLinkName_;
};

}  // namespace

WalkedFile WalkAndOpen(const std::vector<WalkStep>& steps, const FinalOpen& final) {
  return Walk(steps, final).Run();
}

}  // namespace tagmix::posix
