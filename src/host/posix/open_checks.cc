#include "host/posix/open_checks.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix/file_locks.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/kernel_files.h"
#include "host/posix/path_location.h"
#include "host/posix/refusals.h"

namespace tagmix::posix {

namespace {

// What makes a file unfit for use: a directory (which POSIX lets one open for
// reading); for writing, a regular file without any write permission bit,
// which stands for DOS's read-only attribute and so binds even the superuser,
// and anything that is neither a regular file nor a character device. A FIFO
// or a socket would hang or refuse the run, and a block device is a disk.
// The character devices stay, so that a link to /dev/null gives a dry run.
Fault FaultOfType(const struct stat& status, bool forWriting) {
  if (S_ISDIR(status.st_mode)) return Fault(Fault::kAccessDenied, EISDIR);
  if (!forWriting) return Fault::kNone;
  if (S_ISREG(status.st_mode)) {
    return (status.st_mode & 0222) == 0 ? Fault(Fault::kAccessDenied, EACCES) : Fault::kNone;
  }
  return S_ISCHR(status.st_mode) ? Fault::kNone : Fault(Fault::kAccessDenied, EACCES);
}

// A character device where a file is wanted: a terminal as the output would
// act on the escapes that tags carry, and a device that is no terminal
// (/dev/zero, /dev/urandom, a printer) is an input that never ends, or one
// that means nothing. Other devices stay outputs, so that a link to
// /dev/null gives a dry run, and a terminal stays an input.
Fault FaultOfDevice(int fd, const struct stat& status, bool forWriting) {
  if (!S_ISCHR(status.st_mode)) return Fault::kNone;
  bool terminal = ::isatty(fd) == 1;
  if (forWriting == terminal) return Fault(Fault::kAccessDenied, EACCES);
  return Fault::kNone;
}

// Opens without waiting: an open for reading would wait for a FIFO's writer,
// forever when there is none. Once open, reads and writes wait again, so a
// FIFO without a writer is an input that has ended at once.
int OpenWithoutWaiting(const std::string& hostPath, int flags) {
  int fd = OpenRetrying(hostPath.c_str(), flags | O_NONBLOCK);
  if (fd < 0) return fd;
  int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The checks of an opened handle, after which it is kept or closed: its type
// again (the name may have been replaced since it was judged), what device
// or kernel file it is, whose it is, then the locks; last, an output's
// permissions.
OpenResult Opened(int fd, const OpenRequest& request, const std::string& directoryPath) {
  struct stat status;
  Fault fault =
      ::fstat(fd, &status) == 0 ? FaultOfType(status, request.forWriting) : FaultForErrno(errno);
  if (fault == Fault::kNone) fault = FaultOfDevice(fd, status, request.forWriting);
  // A kernel file read as an input could wait forever (/proc/kmsg).
  if (fault == Fault::kNone && !request.forWriting && IsKernelFile(fd)) {
    fault = Fault(Fault::kAccessDenied, 0, Fault::Step::kJudgingKernelFile);
  }
  if (fault == Fault::kNone && request.forWriting) fault = FaultOfOwner(status, directoryPath);
  bool unlocked = false;
  if (fault == Fault::kNone) {
    fault = request.forWriting ? LockForWriting(fd, unlocked) : FaultOfInputLocks(fd);
    fault = fault.During(Fault::Step::kLocking);
  }
  if (fault == Fault::kNone && request.forWriting) {
    fault =
        NarrowPermissions(fd, status, request.allowed).During(Fault::Step::kNarrowingPermissions);
  }
  if (fault == Fault::kNone) return OpenResult{fd, Fault::kNone, unlocked};
  ::close(fd);
  return Refused(fault);
}

}  // namespace

FollowedPath Followed(const DriveTable& drives, const std::string& fullPath) {
  HostLocation location = Locate(drives, fullPath);
  if (location.fault != Fault::kNone) return {"", location.fault};
  return FollowTrustedLinks(location.hostPath);
}

OpenResult OpenPath(const DriveTable& drives, const std::string& fullPath,
                    const OpenRequest& request) {
  FollowedPath path = Followed(drives, fullPath);
  if (path.fault != Fault::kNone) return Refused(path.fault);
  std::string directoryPath = ParentOf(path.hostPath);
  // A file unfit for writing is refused before any open, which on a FIFO or
  // a device could wait or act; a missing one is left to the open to report.
  struct stat status;
  if (request.forWriting && ::stat(path.hostPath.c_str(), &status) == 0) {
    if (Fault fault = FaultOfType(status, true); fault != Fault::kNone) return Refused(fault);
  }
  // The links were followed and judged above; one put in place of the last
  // component since then is not followed.
  int fd = OpenWithoutWaiting(path.hostPath, request.flags | (path.lastIsLink ? 0 : O_NOFOLLOW));
  if (fd < 0 && errno == ELOOP && !path.lastIsLink) {
    return Refused(Fault(Fault::kAccessDenied, ELOOP));
  }
  if (fd < 0) return Refused(FaultForPath(path.hostPath, errno));
  return Opened(fd, request, directoryPath);
}

}  // namespace tagmix::posix
