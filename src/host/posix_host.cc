#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/ascii_case.h"
#include "base/out_of_memory.h"

namespace tagmix {

namespace {

constexpr char kDrive = 'C';
constexpr mode_t kGroupAndOther = 077;

// The one table of what the system's refusals mean in DOS terms. ENOENT is
// taken as a missing last component here; FaultForPath tells a missing
// directory apart. EEXIST only comes from CreateNewFile, where an entry that
// stays in the way is what DOS refuses with access denied.
Fault FaultForErrno(int error) {
  switch (error) {
    case ENOENT:
      return Fault::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return Fault::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return Fault::kAccessDenied;
    case EROFS:
      return Fault::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return Fault::kTooManyOpenFiles;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK:
      return Fault::kLockViolation;
    case ETXTBSY:
    case EBUSY:
      return Fault::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault::kDiskFull;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return Fault::kNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return Fault::kUnknownMedia;
#endif
    case EIO:
      return Fault::kHardwareError;
    default:
      return Fault::kOtherRefusal;
  }
}

OpenResult Refused(Fault fault) { return OpenResult{kNoHandle, fault}; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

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

// The open call reports a missing file and a missing directory alike.
Fault FaultForPath(const std::string& hostPath, int error) {
  if (error == ENOENT && !IsDirectory(ParentOf(hostPath))) return Fault::kPathNotFound;
  return FaultForErrno(error);
}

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

// Where a full DOS path leads on the host: the host path, or the fault an
// open of it meets. A mapped drive leads below its directory, and one whose
// directory was missing at start is not ready; the host's own C: is its
// root. A path on any other drive, one that is not absolute, or one holding
// a NUL (which the system would take for its end) leads nowhere.
struct HostLocation {
  std::string hostPath;
  Fault fault = Fault::kNone;
};

HostLocation Locate(const DriveTable& drives, std::string_view fullPath) {
  if (fullPath.size() < 3 || fullPath[1] != ':' || !IsSeparator(fullPath[2]) ||
      fullPath.find('\0') != std::string_view::npos) {
    return {"", Fault::kPathNotFound};
  }
  char drive = AsciiCapital(fullPath[0]);
  std::string hostPath = "/";
  if (const MappedDrive* mapped = drives.Find(drive)) {
    if (!mapped->root) return {"", Fault::kNotReady};
    for (const std::string& component : *mapped->root) hostPath = JoinHostPath(hostPath, component);
  } else if (drive != kDrive) {
    return {"", Fault::kPathNotFound};
  }
  std::size_t start = 3;
  while (start < fullPath.size()) {
    std::size_t end = start;
    while (end < fullPath.size() && !IsSeparator(fullPath[end])) ++end;
    if (end > start) {
      std::string component(fullPath.substr(start, end - start));
      hostPath = JoinHostPath(hostPath, EntryNameFor(hostPath, component));
    }
    start = end + 1;
  }
  return {hostPath, Fault::kNone};
}

// Makes the system call again for as long as a signal interrupts it; the
// result of the first call that is not interrupted. Every call passed here
// reports failure with a negative result and errno.
template <typename SystemCall>
auto RetryingInterrupted(SystemCall call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  return RetryingInterrupted([&] { return ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode); });
}

// What makes a file unfit for use: a directory (which POSIX lets one open for
// reading); for writing, a regular file without any write permission bit,
// which stands for DOS's read-only attribute and so binds even the superuser,
// and anything that is neither a regular file nor a character device. A FIFO
// or a socket would hang or refuse the run, and a block device is a disk.
// The character devices stay, so that a link to /dev/null gives a dry run.
Fault FaultOfType(const struct stat& status, bool forWriting) {
  if (S_ISDIR(status.st_mode)) return Fault::kAccessDenied;
  if (!forWriting) return Fault::kNone;
  if (S_ISREG(status.st_mode)) {
    return (status.st_mode & 0222) == 0 ? Fault::kAccessDenied : Fault::kNone;
  }
  return S_ISCHR(status.st_mode) ? Fault::kNone : Fault::kAccessDenied;
}

bool IsRegularFile(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// A whole-file lock of that type held by anyone but this open: none when the
// file is free, or when its file system has no locks.
bool HeldByOthers(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return RetryingInterrupted([&] { return ::fcntl(fd, F_OFD_GETLK, &lock); }) == 0 &&
         lock.l_type != F_UNLCK;
}

// The output's exclusive lock. An open-file-description lock shares its lock
// space with the classic fcntl locks other programs take, and unlike those it
// is not dropped when some other handle of the same file is closed. It goes
// when the handle is closed.
Fault LockForWriting(int fd) {
  if (!IsRegularFile(fd)) return Fault::kNone;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (RetryingInterrupted([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); }) == 0) {
    return Fault::kNone;
  }
  switch (errno) {
    case EAGAIN:
    case EACCES:
      return Fault::kLockViolation;
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      return Fault::kNone;  // A file system without locks: the run goes on without.
    default:
      return FaultForErrno(errno);
  }
}

// Inputs are never locked, so that the mail processor is never held up; but
// one that another program holds under a write lock is in the middle of
// being written, which is how DOS's sharing rule refuses it.
Fault FaultOfInputLocks(int fd) {
  return IsRegularFile(fd) && HeldByOthers(fd, F_RDLCK) ? Fault::kLockViolation : Fault::kNone;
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

HostDirectory ComponentsOf(std::string_view hostPath) {
  HostDirectory components;
  std::size_t start = 0;
  while (start < hostPath.size()) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    if (end > start) components.emplace_back(hostPath.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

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

// Where a host path leads once its links are followed, as the system would
// follow them, except that a link planted in a shared sticky directory by
// anyone but this user or the directory's owner is refused: kAccessDenied.
// From the first component that cannot be looked at (a missing file), the
// rest of the path stays as given, for the open to report. `lastIsLink` says
// that the path still ends in a link, one in a trusted directory whose text
// names no file (such as /proc/self/fd/0, which leads to a pipe): the system
// is left to follow that one.
struct FollowedPath {
  std::string hostPath;
  Fault fault = Fault::kNone;
  bool lastIsLink = false;
};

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

// A character device where a file is wanted: a terminal as the output would
// act on the escapes that tags carry, and a device that is no terminal
// (/dev/zero, /dev/urandom, a printer) is an input that never ends, or one
// that means nothing. Other devices stay outputs, so that a link to
// /dev/null gives a dry run, and a terminal stays an input.
Fault FaultOfDevice(int fd, const struct stat& status, bool forWriting) {
  if (!S_ISCHR(status.st_mode)) return Fault::kNone;
  bool terminal = ::isatty(fd) == 1;
  if (forWriting && terminal) return Fault::kAccessDenied;
  if (!forWriting && !terminal) return Fault::kAccessDenied;
  return Fault::kNone;
}

// An existing output in a shared sticky directory that belongs to neither
// this user nor the directory's owner: someone handed the run a file of
// theirs to fill.
Fault FaultOfOwner(const struct stat& status, const std::string& directoryPath) {
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  struct stat directory;
  if (::stat(directoryPath.c_str(), &directory) != 0) return FaultForErrno(errno);
  return IsTrustedEntry(directory, status.st_uid) ? Fault::kNone : Fault::kAccessDenied;
}

// Takes from a regular output the group and other permission bits that
// `allowed` lacks, before anything is written to it; refused where this
// user may not change them (it is not the owner).
Fault NarrowPermissions(int fd, const struct stat& status, mode_t allowed) {
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  mode_t extra = status.st_mode & kGroupAndOther & ~allowed;
  if (extra == 0) return Fault::kNone;
  if (::fchmod(fd, status.st_mode & 07777 & ~extra) != 0) return FaultForErrno(errno);
  return Fault::kNone;
}

// How a file is to be opened, besides its path.
struct OpenRequest {
  int flags = O_RDONLY;
  bool forWriting = false;
  mode_t allowed = kGroupAndOther;  // Group and other bits an output may keep.
};

// The checks of an opened handle, after which it is kept or closed: its type
// again (the name may have been replaced since it was judged), what device
// it is, whose it is, then the locks; last, an output's permissions.
OpenResult Opened(int fd, const OpenRequest& request, const std::string& directoryPath) {
  struct stat status;
  Fault fault =
      ::fstat(fd, &status) == 0 ? FaultOfType(status, request.forWriting) : FaultForErrno(errno);
  if (fault == Fault::kNone) fault = FaultOfDevice(fd, status, request.forWriting);
  if (fault == Fault::kNone && request.forWriting) fault = FaultOfOwner(status, directoryPath);
  if (fault == Fault::kNone) {
    fault = request.forWriting ? LockForWriting(fd) : FaultOfInputLocks(fd);
  }
  if (fault == Fault::kNone && request.forWriting) {
    fault = NarrowPermissions(fd, status, request.allowed);
  }
  if (fault == Fault::kNone) return OpenResult{fd, Fault::kNone};
  ::close(fd);
  return Refused(fault);
}

// The host path of a full path with its links followed, or the fault that
// locating it or following them met.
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
  if (fd < 0 && errno == ELOOP && !path.lastIsLink) return Refused(Fault::kAccessDenied);
  if (fd < 0) return Refused(FaultForPath(path.hostPath, errno));
  return Opened(fd, request, directoryPath);
}

// fsync, as the file's data and the entries that find it reach the disk.
// EINVAL: a file system or file that cannot be synced (it keeps nothing
// that a sync would save).
Fault Synced(int fd) {
  if (RetryingInterrupted([&] { return ::fsync(fd); }) == 0 || errno == EINVAL) {
    return Fault::kNone;
  }
  return FaultForErrno(errno);
}

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

// Input as a DOS device in raw mode gives it: bytes pass unchanged and
// unechoed, one at a time. Unlike cfmakeraw this leaves output processing,
// the character size and the break handling alone, and keeps the signal keys
// unless asked, so that Ctrl-C still ends a run that reads the keyboard.
void MakeRawInput(termios& modes, bool keepSignalKeys) {
  modes.c_iflag &= ~static_cast<tcflag_t>(PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (!keepSignalKeys) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

int SetModesRetrying(int fd, const termios& modes) {
  return RetryingInterrupted([&] { return ::tcsetattr(fd, TCSANOW, &modes); });
}

std::optional<int> ColumnsOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

// The environment's locale is taken only for the question: the rest of the
// run keeps the "C" locale it started in.
bool AskLocaleIsUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

int AskDisplayWidth() {
  if (::isatty(STDOUT_FILENO)) {
    if (std::optional<int> columns = ColumnsOf(STDOUT_FILENO)) return *columns;
  }
  int terminal = OpenRetrying("/dev/tty", O_RDONLY);
  if (terminal >= 0) {
    std::optional<int> columns = ColumnsOf(terminal);
    ::close(terminal);
    if (columns) return *columns;
  }
  return 80;
}

// A closed standard handle would be given to the first file the run opens,
// and the console's reports would land in that file. Each closed one gets the
// null device instead, read and write, as careful tools do; open hands out the
// lowest free number, which is the closed handle itself, since those below it
// are open by then. False when a handle stays closed (no /dev/null in a
// container or a broken /dev): the run must then stop before it opens a file.
bool OpenClosedStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = RetryingInterrupted([] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
    if (opened != handle) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

// The working directory as the system gives it ("/home/sysop/dos"); none
// when it cannot be had (removed, or outside the process's root).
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

DriveTable MakeDriveTable(const std::vector<DriveVariable>& driveMap) {
  std::vector<MappedDrive> drives;
  drives.reserve(driveMap.size());
  for (const DriveVariable& variable : driveMap) {
    drives.push_back(MappedDrive{variable.letter, ResolvedDirectory(variable.directory)});
  }
  std::optional<std::string> working = WorkingDirectory();
  std::optional<HostDirectory> workingDirectory;
  if (working) workingDirectory = ComponentsOf(*working);
  return DriveTable(drives, workingDirectory, kDrive);
}

// Variable names are matched as the system keeps them, letter case included.
std::optional<std::string> EnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The stack the deepest path of a run needs, with room to spare. A run's
// frames hold the console's line buffer (128 KiB); its deepest path, the
// trap reporting a failed allocation, took between 128 and 160 KiB of stack
// in a debug build (measured with ulimit -s).
constexpr std::size_t kStackNeeded = std::size_t{256} * 1024;
// What the stack holds above the first frame of the program (the arguments,
// the environment) counts towards the stack's limit too.
constexpr std::size_t kStackAboveProgram = std::size_t{64} * 1024;

sigjmp_buf stackProbeEscape;
// The probe's signal handler runs here. A static array is mapped with the
// program, so it needs no address space that a limit could refuse.
alignas(16) char stackProbeSignalStack[64 * 1024];

extern "C" void EscapeStackProbe(int) { siglongjmp(stackProbeEscape, 1); }

constexpr std::size_t kPage = 4096;

// Touches `pages` pages of stack below the caller's frame, from the top
// down, one frame a page, so that no frame reaches deeper than asked. The
// system never takes back stack it has mapped, so later calls that reach as
// deep need no more address space.
[[gnu::noinline]] void TouchStack(std::size_t pages) {
  char page[kPage];
  volatile char* touch = page;
  touch[kPage - 1] = 0;
  if (pages > 1) TouchStack(pages - 1);
  touch[0] = 0;  // After the call, which is then no tail call.
}

// Whether the stack could be touched; the escape jumps back here when the
// system refuses to grow it. Nothing but the argument lives across the jump.
[[gnu::noinline]] bool TouchedUnlessRefused(std::size_t bytes) {
  if (sigsetjmp(stackProbeEscape, 1) != 0) return false;
  TouchStack(bytes / kPage);
  return true;
}

// Maps the stack the run needs before anything else takes address space.
// Under a limit on it (ulimit -v) a stack that had to grow while a failed
// allocation was thrown ended the process by SIGSEGV; now a run either has
// its stack or knows at once that it has not. False when the system refused
// it: the stack's own growth fails with SIGSEGV, which is caught here on a
// stack of its own.
bool MapStack() {
  std::size_t bytes = kStackNeeded;
  rlimit stackLimit;
  if (::getrlimit(RLIMIT_STACK, &stackLimit) == 0 && stackLimit.rlim_cur != RLIM_INFINITY) {
    // Never more than the stack's own limit allows; a smaller stack is all
    // such a run can have anyway.
    std::size_t most = static_cast<std::size_t>(stackLimit.rlim_cur);
    bytes = std::min(bytes, most > kStackAboveProgram ? most - kStackAboveProgram : 0);
  }
  stack_t probeStack{};
  probeStack.ss_sp = stackProbeSignalStack;
  probeStack.ss_size = sizeof stackProbeSignalStack;
  stack_t oldStack{};
  struct sigaction escape {};
  escape.sa_handler = EscapeStackProbe;
  escape.sa_flags = SA_ONSTACK;
  sigemptyset(&escape.sa_mask);
  struct sigaction oldAction {};
  if (::sigaltstack(&probeStack, &oldStack) != 0) return true;  // Unprobed, as before.
  ::sigaction(SIGSEGV, &escape, &oldAction);
  bool mapped = TouchedUnlessRefused(bytes);
  ::sigaction(SIGSEGV, &oldAction, nullptr);
  ::sigaltstack(&oldStack, nullptr);
  return mapped;
}

// The settings each terminal had before this process changed them, where a
// signal handler can reach them: a fixed table, no memory from the heap.
struct SavedTerminal {
  volatile sig_atomic_t inUse = 0;
  const void* owner = nullptr;  // The host that changed it.
  int fd = -1;
  termios modes{};
};
constexpr std::size_t kMostSavedTerminals = 8;
SavedTerminal savedTerminals[kMostSavedTerminals];

// The signals that end a run from outside (Ctrl-C, kill, a hung-up line,
// Ctrl-\): each gives the terminals their settings back first.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls. SA_RESETHAND has made the signal's action
// the default again and SA_NODEFER leaves it unblocked, so raising it again
// ends the process as the signal would have, with status 128 + N.
extern "C" void RestoreTerminalsAndEnd(int signal) {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0) ::tcsetattr(saved.fd, TCSANOW, &saved.modes);
  }
  ::raise(signal);
}

// Once, at the first terminal changed; a signal that the process was started
// ignoring (nohup) stays ignored.
void CatchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction restore {};
    restore.sa_handler = RestoreTerminalsAndEnd;
    restore.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&restore.sa_mask);
    ::sigaction(signal, &restore, nullptr);
  }
}

// Keeps a terminal's settings before they are changed; false when the table
// is full, and the terminal must then stay as it is.
bool SaveTerminal(const void* owner, int fd, const termios& modes) {
  CatchEndingSignals();
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0 && saved.fd == fd && saved.owner == owner) return true;
  }
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse != 0) continue;
    saved.owner = owner;
    saved.fd = fd;
    saved.modes = modes;
    saved.inUse = 1;
    return true;
  }
  return false;
}

// Gives back the settings kept for the handle (every handle when `fd` is
// negative) that this owner changed.
void RestoreTerminals(const void* owner, int fd) {
  for (SavedTerminal& saved : savedTerminals) {
    if (saved.inUse == 0 || saved.owner != owner || (fd >= 0 && saved.fd != fd)) continue;
    saved.inUse = 0;
    SetModesRetrying(saved.fd, saved.modes);
  }
}

}  // namespace

PosixHost::PosixHost(int argc, char** argv) noexcept : argc_(argc), argv_(argv) {
  stackMapped_ = MapStack();
  standardHandlesOpen_ = OpenClosedStandardHandles();
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

PosixHost::PosixHost(int argc, char** argv, std::vector<DriveVariable> driveMap) noexcept
    : PosixHost(argc, argv) {
  driveMap_ = std::move(driveMap);
}

PosixHost::~PosixHost() { RestoreTerminals(this, -1); }

// Everything here takes memory, so it waits for the run's start-up check; a
// lack of it raises 7 and leaves a drive table without a map.
void PosixHost::GatherFacts() const {
  std::vector<DriveVariable> driveMap =
      driveMap_ ? *driveMap_ : ReadDriveVariables(EnvironmentVariable);
  drives_ = MakeDriveTable(driveMap);
  facts_.currentDirectoryOnDrive = drives_.CurrentDrive().has_value();
  for (int i = 1; i < argc_; ++i) {
    if (i > 1) facts_.commandTail += ' ';
    facts_.commandTail += argv_[i];
  }
}

const HostFacts& PosixHost::Facts() const {
  if (!gathered_) {
    gathered_ = true;
    facts_.systemVersion = DosVersion{5, 0};
    facts_.textMemoryLimit = kTextMemoryLimit;
    facts_.standardHandlesOpen = standardHandlesOpen_;
    // Without the stack the run needs, its first lack of memory could end it
    // by a signal: it stops at start, as for a lack of memory for the facts.
    if (!stackMapped_) RaiseRunError(code::kOutOfMemory);
    WithMemory(code::kOutOfMemory, [this] { GatherFacts(); });
  }
  return facts_;
}

const DriveTable& PosixHost::Drives() const {
  Facts();
  return drives_;
}

void PosixHost::WriteToConsole(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // The console never fails a run.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PosixHost::StandardOutputIsDisplay() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixHost::DisplayTakesUtf8() {
  if (!displayTakesUtf8_) displayTakesUtf8_ = AskLocaleIsUtf8();
  return *displayTakesUtf8_;
}

int PosixHost::DisplayWidth() {
  if (!displayWidth_) displayWidth_ = AskDisplayWidth();
  return *displayWidth_;
}

bool PosixHost::StandardInputIsConsole() { return ::isatty(STDIN_FILENO) == 1; }

void PosixHost::DiscardTypedKeys() {
  if (::isatty(STDIN_FILENO)) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void PosixHost::WaitForKey() {
  termios old;
  bool terminal = ::tcgetattr(STDIN_FILENO, &old) == 0 && SaveTerminal(&old, STDIN_FILENO, old);
  if (terminal) {
    termios raw = old;
    // Any key ends the wait, Ctrl-C included, so the settings always come back.
    MakeRawInput(raw, /*keepSignalKeys=*/false);
    SetModesRetrying(STDIN_FILENO, raw);
  }
  char key;
  RetryingInterrupted([&] { return ::read(STDIN_FILENO, &key, 1); });
  if (terminal) RestoreTerminals(&old, STDIN_FILENO);
}

void PosixHost::Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // An interrupted sleep leaves in `rest` what it has still to sleep.
  RetryingInterrupted([&] { return ::nanosleep(&rest, &rest); });
}

char PosixHost::CurrentDrive() { return Drives().CurrentDrive().value_or(kDrive); }

std::optional<std::string> PosixHost::CurrentDirectory(char drive) {
  drive = AsciiCapital(drive);
  return WithMemory(code::kOutOfMemory, [&]() -> std::optional<std::string> {
    if (Drives().Find(drive) != nullptr) return Drives().CurrentDirectory(drive);
    if (drive != kDrive) return std::nullopt;
    std::optional<std::string> directory = WorkingDirectory();
    if (directory) std::replace(directory->begin(), directory->end(), '/', '\\');
    return directory;
  });
}

// The paths are built in memory before anything is opened, and a refusal is
// told apart after the open has failed; no handle is open while memory is
// taken, so running out of it leaves none behind.
OpenResult PosixHost::OpenForReading(const std::string& fullPath) {
  return WithMemory(code::kOutOfMemory, [&] {
    // Room to remember the input is made before it is opened.
    openInputs_.reserve(openInputs_.size() + 1);
    OpenResult opened = OpenPath(Drives(), fullPath, OpenRequest{});
    struct stat status;
    if (opened.ok() && ::fstat(opened.handle, &status) == 0 && S_ISREG(status.st_mode)) {
      openInputs_.push_back({opened.handle, status.st_mode & kGroupAndOther});
    }
    return opened;
  });
}

OpenResult PosixHost::OpenStandardInput() {
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? Refused(FaultForErrno(errno)) : OpenResult{fd, Fault::kNone};
}

OpenResult PosixHost::OpenEmptyInput() {
  int fd = OpenRetrying("/dev/null", O_RDONLY);
  return fd < 0 ? Refused(FaultForErrno(errno)) : OpenResult{fd, Fault::kNone};
}

unsigned PosixHost::OutputPermissions() const {
  unsigned allowed = kGroupAndOther;
  for (const OpenInput& input : openInputs_) allowed &= input.groupAndOther;
  return allowed;
}

OpenResult PosixHost::OpenForWriting(const std::string& fullPath) {
  OpenRequest request{O_WRONLY, /*forWriting=*/true, OutputPermissions()};
  return WithMemory(code::kOutOfMemory, [&] { return OpenPath(Drives(), fullPath, request); });
}

OpenResult PosixHost::CreateNewFile(const std::string& fullPath) {
  FollowedPath location =
      WithMemory(code::kOutOfMemory, [&] { return Followed(Drives(), fullPath); });
  if (location.fault != Fault::kNone) return Refused(location.fault);
  // Where the new entry is, for Flush, and room to keep it: had before the
  // file exists, so that no handle is loose while memory is taken.
  std::string directory = WithMemory(code::kOutOfMemory, [&] {
    created_.reserve(created_.size() + 1);
    return ParentOf(location.hostPath);
  });
  // The owner's bits come from the umask alone; group and other get no more
  // than every input open grants them.
  mode_t mode = 0600 | (OutputPermissions() & 066);
  int fd = OpenRetrying(location.hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0 && errno == EEXIST) {
    // Another run may have created the file since it was found missing: it is
    // then opened as the existing file it is now, meets that run's lock, and
    // is cut off as an existing file is. What stays in the way (a directory,
    // a dangling link) is refused.
    OpenResult existing = OpenForWriting(fullPath);
    if (existing.fault == Fault::kFileNotFound) return Refused(Fault::kAccessDenied);
    if (!existing.ok()) return existing;
    if (Fault fault = Truncate(existing.handle); fault != Fault::kNone) {
      ::close(existing.handle);
      return Refused(fault);
    }
    return existing;
  }
  if (fd < 0) {
    // Lack of room while creating is lack of room for the directory entry.
    int error = errno;
    Fault fault =
        WithMemory(code::kOutOfMemory, [&] { return FaultForPath(location.hostPath, error); });
    return Refused(fault == Fault::kDiskFull ? Fault::kDirectoryFull : fault);
  }
  // The new file is this run's own, whatever the umask made of its mode; only
  // a run that opened it in the meantime can stand in the way.
  if (Fault fault = LockForWriting(fd); fault != Fault::kNone) {
    ::close(fd);
    return Refused(fault);
  }
  created_.emplace_back(fd, std::move(directory));
  return OpenResult{fd, Fault::kNone};
}

Fault PosixHost::Truncate(Handle handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return FaultForErrno(errno);
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  if (RetryingInterrupted([&] { return ::ftruncate(handle, 0); }) != 0) return FaultForErrno(errno);
  // Otherwise a write after bytes already written would leave a hole of NULs.
  if (::lseek(handle, 0, SEEK_SET) < 0) return FaultForErrno(errno);
  return Fault::kNone;
}

TransferResult PosixHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  ssize_t count = RetryingInterrupted([&] { return ::read(handle, buffer, capacity); });
  if (count < 0) return TransferResult{0, FaultForErrno(errno)};
  return TransferResult{static_cast<std::size_t>(count), Fault::kNone};
}

TransferResult PosixHost::Write(Handle handle, const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size) {
    ssize_t written = ::write(handle, data + taken, size - taken);
    if (written > 0) {
      taken += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      // A write that takes nothing and says nothing has no room left.
      return TransferResult{taken, written == 0 ? Fault::kDiskFull : FaultForErrno(errno)};
    }
  }
  return TransferResult{taken, Fault::kNone};
}

Fault PosixHost::Flush(Handle handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return FaultForErrno(errno);
  if (!S_ISREG(status.st_mode)) return Fault::kNone;
  if (Fault fault = Synced(handle); fault != Fault::kNone) return fault;
  auto created = std::find_if(created_.begin(), created_.end(),
                              [&](const auto& entry) { return entry.first == handle; });
  if (created == created_.end()) return Fault::kNone;
  // The new file's name is in its directory only once the directory is on
  // the disk too.
  int directory = OpenRetrying(created->second.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0) return FaultForErrno(errno);
  Fault fault = Synced(directory);
  ::close(directory);
  if (fault == Fault::kNone) created_.erase(created);
  return fault;
}

Fault PosixHost::Close(Handle handle) {
  RestoreTerminals(this, handle);
  std::erase_if(openInputs_, [&](const OpenInput& input) { return input.handle == handle; });
  std::erase_if(created_, [&](const auto& entry) { return entry.first == handle; });
  // On Linux the handle is gone even when close is interrupted; retrying
  // could close a handle that another open has since been given.
  if (::close(handle) != 0 && errno != EINTR) return FaultForErrno(errno);
  return Fault::kNone;
}

bool PosixHost::IsCharacterDevice(Handle handle) {
  struct stat status;
  return ::fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

Fault PosixHost::SetRawMode(Handle handle) {
  termios modes;
  if (::tcgetattr(handle, &modes) != 0) {
    return errno == EBADF ? FaultForErrno(errno) : Fault::kNone;
  }
  // The old settings are kept before any is changed: without room for
  // them the device stays as it was.
  if (!SaveTerminal(this, handle, modes)) return Fault::kNone;
  MakeRawInput(modes, /*keepSignalKeys=*/true);
  if (SetModesRetrying(handle, modes) != 0) return FaultForErrno(errno);
  return Fault::kNone;
}

std::optional<FileIdentity> PosixHost::IdentifyHandle(Handle handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

std::optional<FileIdentity> PosixHost::IdentifyPath(const std::string& fullPath) {
  HostLocation location =
      WithMemory(code::kOutOfMemory, [&] { return Locate(Drives(), fullPath); });
  struct stat status;
  if (location.fault != Fault::kNone || ::stat(location.hostPath.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return IdentityOf(status);
}

}  // namespace tagmix
