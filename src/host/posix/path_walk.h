#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "host/fault.h"

namespace tagmix::posix {

/// A descriptor that is closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// The descriptor, no longer closed by this object.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

/// One component of a path to walk. A case-blind one names the entry of its
/// folder spelled exactly so, else the first entry in byte order that
/// differs from it only in ASCII letter case; the others are taken as they
/// are, as the system takes the components of a link's text.
struct WalkStep {
  std::string name;
  bool caseBlind = false;
};

/// How the last component is opened: the flags of open(2) (O_CREAT with
/// O_EXCL makes a new file of `mode`), and for an existing entry that is no
/// link a check of it made before it is opened, which may refuse it (nullptr:
/// none). `folderStatus` asks for the status of the folder it is opened from
/// too, which only an existing output's owner is judged by.
struct FinalOpen {
  int flags = 0;
  mode_t mode = 0;
  Fault (*beforeOpen)(const struct stat& status) = nullptr;
  bool folderStatus = false;
};

/// What a walk opened: the descriptor, or the fault that refused it.
struct WalkedFile {
  Descriptor file;
  Fault fault = Fault::kNone;
  /// O_CREAT with O_EXCL only: an entry of that name was there (a file, a
  /// link, anything), and nothing was opened.
  bool existed = false;
  /// The host path of what was opened, its links followed, and of the
  /// folder it was opened from. A walk that was refused names the path as
  /// far as it got, the rest as given.
  std::string hostPath;
  std::string folderPath;
  /// The status of what was opened, taken once at its open, and where
  /// FinalOpen::folderStatus asks for it, of its folder at the open.
  struct stat status {};
  struct stat folder {};
};

/// Opens the path that the steps spell from the host's root, one component
/// at a time, each from the handle of the folder before it, so that the
/// folders judged are the folders opened: a folder swapped for a link on the
/// way is met as the link it is. No link is left to the system: each is read
/// and its text walked the same way, and one in a folder that anyone but
/// the run's user and the folder's owner may write (its group or other write
/// bit set, sticky or not) is followed only when it belongs to the run's
/// user or to the folder's owner (the rule of the kernel's
/// protected_symlinks, applied whatever the system is set to and beyond
/// sticky folders); else kAccessDenied with kUntrustedLink for its error
/// number. As many links as the system follows
/// (40), then kPathNotFound. A missing folder is kPathNotFound, a missing last
/// component kFileNotFound.
///
/// The one exception: a link at the end of the path whose folder no one else
/// may write, and whose text leads nowhere (a dangling link, or one of the
/// system's own such as /proc/self/fd/0, whose text names a pipe), is left
/// to the system to follow, except for a create, which never follows one.
///
/// Where the kernel has openat2, a run of folders without links is opened in
/// one call that refuses any link on the way (RESOLVE_NO_SYMLINKS); whatever
/// it refuses, the folders are then walked one at a time. Without it (older
/// kernels, or an emulator that does not know the call: ENOSYS) the walk is
/// always one folder at a time.
///
/// Takes memory for the paths; a lack of it throws, with nothing left open.
WalkedFile WalkAndOpen(const std::vector<WalkStep>& steps, const FinalOpen& final);

}  // namespace tagmix::posix
