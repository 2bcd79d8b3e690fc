#include "host/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// The checks of an opened handle, after which it is kept or closed: its type
// again (the name may have been replaced since it was judged), then the locks.
OpenResult Opened(int fd, bool forWriting) {
  struct stat status;
  Fault fault = ::fstat(fd, &status) == 0 ? FaultOfType(status, forWriting) : FaultForErrno(errno);
  if (fault == Fault::kNone) fault = forWriting ? LockForWriting(fd) : FaultOfInputLocks(fd);
  if (fault == Fault::kNone) return OpenResult{fd, Fault::kNone};
  ::close(fd);
  return Refused(fault);
}

OpenResult OpenPath(const DriveTable& drives, const std::string& fullPath, int flags,
                    bool forWriting) {
  HostLocation location = Locate(drives, fullPath);
  if (location.fault != Fault::kNone) return Refused(location.fault);
  // A file unfit for writing is refused before any open, which on a FIFO or
  // a device could wait or act; a missing one is left to the open to report.
  struct stat status;
  if (forWriting && ::stat(location.hostPath.c_str(), &status) == 0) {
    if (Fault fault = FaultOfType(status, forWriting); fault != Fault::kNone) return Refused(fault);
  }
  int fd = OpenWithoutWaiting(location.hostPath, flags);
  if (fd < 0) return Refused(FaultForPath(location.hostPath, errno));
  return Opened(fd, forWriting);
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
// are open by then. When even that open is refused the handle stays closed.
void OpenClosedStandardHandles() {
  for (int handle = STDIN_FILENO; handle <= STDERR_FILENO; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    RetryingInterrupted([] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
  }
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

}  // namespace

// The settings each terminal handle had before SetRawMode changed them.
struct PosixHost::TerminalModes {
  std::map<Handle, termios> saved;

  void Restore(Handle handle) {
    auto found = saved.find(handle);
    if (found == saved.end()) return;
    SetModesRetrying(handle, found->second);
    saved.erase(found);
  }
  void RestoreAll() {
    while (!saved.empty()) Restore(saved.begin()->first);
  }
};

PosixHost::PosixHost(int argc, char** argv) noexcept : argc_(argc), argv_(argv) {
  OpenClosedStandardHandles();
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

PosixHost::PosixHost(int argc, char** argv, std::vector<DriveVariable> driveMap) noexcept
    : PosixHost(argc, argv) {
  driveMap_ = std::move(driveMap);
}

PosixHost::~PosixHost() {
  if (terminals_) terminals_->RestoreAll();
}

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
  bool terminal = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (terminal) {
    termios raw = old;
    // Any key ends the wait, Ctrl-C included, so the settings always come back.
    MakeRawInput(raw, /*keepSignalKeys=*/false);
    SetModesRetrying(STDIN_FILENO, raw);
  }
  char key;
  RetryingInterrupted([&] { return ::read(STDIN_FILENO, &key, 1); });
  if (terminal) SetModesRetrying(STDIN_FILENO, old);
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
  return WithMemory(code::kOutOfMemory,
                    [&] { return OpenPath(Drives(), fullPath, O_RDONLY, /*forWriting=*/false); });
}

OpenResult PosixHost::OpenStandardInput() {
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? Refused(FaultForErrno(errno)) : OpenResult{fd, Fault::kNone};
}

OpenResult PosixHost::OpenEmptyInput() {
  int fd = OpenRetrying("/dev/null", O_RDONLY);
  return fd < 0 ? Refused(FaultForErrno(errno)) : OpenResult{fd, Fault::kNone};
}

OpenResult PosixHost::OpenForWriting(const std::string& fullPath) {
  return WithMemory(code::kOutOfMemory,
                    [&] { return OpenPath(Drives(), fullPath, O_WRONLY, /*forWriting=*/true); });
}

OpenResult PosixHost::CreateNewFile(const std::string& fullPath) {
  HostLocation location =
      WithMemory(code::kOutOfMemory, [&] { return Locate(Drives(), fullPath); });
  if (location.fault != Fault::kNone) return Refused(location.fault);
  int fd = OpenRetrying(location.hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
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

Fault PosixHost::Close(Handle handle) {
  if (terminals_) terminals_->Restore(handle);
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
  // The old settings are kept before any is changed: without memory for
  // them the device stays as it was.
  WithMemory(code::kOutOfMemory, [&] {
    if (!terminals_) terminals_ = std::make_unique<TerminalModes>();
    terminals_->saved.try_emplace(handle, modes);
  });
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
