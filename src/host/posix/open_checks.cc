#include "host/posix/open_checks.h"

#include <unistd.h>

#include <cerrno>

#include "host/posix/file_locks.h"
#include "host/posix/kernel_files.h"
#include "host/posix/output_owner.h"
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

// An open for reading would wait for a FIFO's writer, forever when there is
// none: it is opened without waiting, and once open, reads and writes wait
// again, so a FIFO without a writer is an input that has ended at once.
Fault WaitAgain(int fd) {
  int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) return FaultForErrno(errno);
  return Fault::kNone;
}

// A file unfit for writing is refused before any open, which on a FIFO or a
// device could wait or act.
Fault FaultBeforeWriting(const struct stat& status) { return FaultOfType(status, true); }

// The checks of an opened handle, after which it is kept or closed: its type
// again (the name may have been replaced since it was judged), what device
// or kernel file it is, whose it is, then the locks (`unlocked` says that an
// output's file system has none); last, an output's owner and permissions.
// A file this open created is the run's own: its type and owner need no
// check. `status` is the file's, taken at its open; `folder` its folder's,
// taken for an existing output alone.
Fault FaultOfOpened(int fd, const OpenRequest& request, struct stat& status,
                    const struct stat& folder, bool& unlocked) {
  if (Fault fault = WaitAgain(fd); fault != Fault::kNone) return fault;
  if (!request.create) {
    if (Fault fault = FaultOfType(status, request.forWriting); fault != Fault::kNone) return fault;
    if (Fault fault = FaultOfDevice(fd, status, request.forWriting); fault != Fault::kNone) {
      return fault;
    }
    // A kernel file read as an input could wait forever (/proc/kmsg).
    if (!request.forWriting && IsKernelFile(fd)) {
      return Fault(Fault::kAccessDenied, kKernelFileInput);
    }
    if (request.forWriting) {
      if (Fault fault = FaultOfOutputOwner(status, folder, request.controlOwner);
          fault != Fault::kNone) {
        return fault;
      }
    }
  }
  if (!request.forWriting) return FaultOfInputLocks(fd, status).During(Fault::Step::kLocking);
  if (Fault fault = LockForWriting(fd, status, unlocked); fault != Fault::kNone) {
    return fault.During(Fault::Step::kLocking);
  }
  // Only the superuser or the file's owner can change its owner, and either
  // may then change its permissions: the narrowing that follows refuses
  // nothing that giving the owner has changed.
  GiveControlFileOwner(fd, status, request.controlOwner);
  return NarrowPermissions(fd, status,
                           PermissionsForOwner(status, request.controlOwner, request.allowed))
      .During(Fault::Step::kNarrowingPermissions);
}

}  // namespace

OpenedPath OpenPath(const DriveTable& drives, const std::string& fullPath,
                    const OpenRequest& request) {
  HostLocation location = Locate(drives, fullPath);
  if (location.fault != Fault::kNone) {
    return {Refused(location.fault), {}, false};
  }
  bool existingOutput = request.forWriting && !request.create;
  FinalOpen final{request.flags | O_NONBLOCK | (request.create ? O_CREAT | O_EXCL : 0),
                  request.mode, existingOutput ? FaultBeforeWriting : nullptr, existingOutput};
  WalkedFile walked = WalkAndOpen(location.steps, final);
  OpenedPath opened{Refused(walked.fault), std::move(walked.folderPath), walked.existed};
  if (walked.fault != Fault::kNone) return opened;
  bool unlocked = false;
  if (Fault fault =
          FaultOfOpened(walked.file.get(), request, walked.status, walked.folder, unlocked);
      fault != Fault::kNone) {
    opened.result = Refused(fault);
    return opened;
  }
  opened.result = OpenResult{walked.file.Release(), Fault::kNone, unlocked};
  opened.status = walked.status;
  return opened;
}

std::string HostPathOf(const DriveTable& drives, const std::string& fullPath) {
  HostLocation location = Locate(drives, fullPath);
  if (location.fault == Fault::kNone) {
    return WalkAndOpen(location.steps, FinalOpen{O_PATH}).hostPath;
  }
  std::string path = location.steps.empty() ? "" : "/";
  for (const WalkStep& step : location.steps) path = JoinHostPath(path, step.name);
  return path;
}

std::optional<struct stat> StatusOfPath(const DriveTable& drives, const std::string& fullPath) {
  HostLocation location = Locate(drives, fullPath);
  if (location.fault != Fault::kNone) return std::nullopt;
  WalkedFile walked = WalkAndOpen(location.steps, FinalOpen{O_PATH});
  if (walked.fault != Fault::kNone) return std::nullopt;
  return walked.status;
}

}  // namespace tagmix::posix
