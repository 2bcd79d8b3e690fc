#include "host/posix_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ascii_case.h"
#include "base/out_of_memory.h"
#include "host/posix/drive_map.h"
#include "host/posix/file_locks.h"
#include "host/posix/interrupted_calls.h"
#include "host/posix/link_policy.h"
#include "host/posix/open_checks.h"
#include "host/posix/output_permissions.h"
#include "host/posix/path_location.h"
#include "host/posix/refusals.h"
#include "host/posix/signals.h"
#include "host/posix/stack_probe.h"
#include "host/posix/standard_handles.h"
#include "host/posix/terminal.h"

namespace tagmix {

// A file over 2 GiB, a directory entry with a 64-bit offset or inode number
// and a time past 2038 must all fit on a 32-bit system too; the build asks
// for the 64-bit forms there.
static_assert(sizeof(off_t) == 8, "file offsets must be 64 bits (_FILE_OFFSET_BITS=64)");
static_assert(sizeof(ino_t) == 8, "inode numbers must be 64 bits (_FILE_OFFSET_BITS=64)");
static_assert(sizeof(time_t) == 8, "times must be 64 bits (_TIME_BITS=64)");

using posix::FaultForErrno;
using posix::kGroupAndOther;
using posix::kHostDrive;
using posix::OpenRequest;
using posix::OpenRetrying;
using posix::RestoreTerminals;
using posix::RetryingInterrupted;
using posix::SetModesRetrying;

namespace {

// A file system or file that cannot be synced keeps nothing that a sync
// would save. Linux says so with EINVAL; FUSE and network file systems say
// it with ENOSYS or EOPNOTSUPP.
bool CannotSync(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// fsync, as the file's data and the entries that find it reach the disk.
Fault Synced(int fd) {
  if (RetryingInterrupted([&] { return ::fsync(fd); }) == 0 || CannotSync(errno)) {
    return Fault::kNone;
  }
  return FaultForErrno(errno);
}

// The directory's own fsync, so that the entries in it are on the disk.
Fault SyncedDirectory(const std::string& directoryPath) {
  int directory = OpenRetrying(directoryPath.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0) return FaultForErrno(errno);
  Fault fault = Synced(directory);
  ::close(directory);
  return fault;
}

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

// Keeps a terminal's settings before they are changed to `raw`, the ending
// signals caught from the first terminal on, so that they give the settings
// back.
bool SaveTerminal(const void* owner, int fd, const termios& modes, const termios& raw) {
  posix::CatchEndingSignals();
  return posix::SaveTerminal(owner, fd, modes, raw);
}

// Hands the bytes over again after a signal and after a write that took
// only part of them; what was taken and, where it stopped short, the fault.
TransferResult WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size) {
    ssize_t written = RetryingInterrupted([&] { return ::write(fd, data + taken, size - taken); });
    // A write that takes nothing and says nothing has no room left.
    if (written <= 0) {
      return TransferResult{taken, written == 0 ? Fault::kDiskFull : FaultForErrno(errno)};
    }
    taken += static_cast<std::size_t>(written);
  }
  return TransferResult{taken, Fault::kNone};
}

}  // namespace

PosixHost::PosixHost(int argc, char** argv) noexcept : argc_(argc), argv_(argv) {
  stackMapped_ = posix::MapStack();
  standardHandlesOpen_ = posix::OpenClosedStandardHandles();
  posix::IgnoreSignalsOfRefusedWrites();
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
      driveMap_ ? *driveMap_ : ReadDriveVariables(posix::EnvironmentVariable);
  drives_ = posix::MakeDriveTable(driveMap);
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
    // by a signal: it stops at start, and before anything is thrown.
    facts_.stackMapped = stackMapped_;
    if (!stackMapped_) return facts_;
    WithMemory(code::kOutOfMemory, [this] { GatherFacts(); });
  }
  return facts_;
}

const DriveTable& PosixHost::Drives() const {
  Facts();
  return drives_;
}

// The console never fails a run, nor does standard error: what they refuse
// is dropped.
void PosixHost::WriteToConsole(std::string_view bytes) {
  static_cast<void>(WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()));
}

void PosixHost::WriteToStandardError(std::string_view bytes) {
  static_cast<void>(WriteAll(STDERR_FILENO, bytes.data(), bytes.size()));
}
// Unix tools (pipes, cron's mail, the manual's generator) read lines that end
// in LF alone.
LineEnd PosixHost::ConsoleLineEnd() { return LineEnd::kLf; }

bool PosixHost::StandardOutputIsDisplay() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixHost::DisplayTakesUtf8() {
  if (!displayTakesUtf8_) displayTakesUtf8_ = posix::AskLocaleIsUtf8();
  return *displayTakesUtf8_;
}

int PosixHost::DisplayWidth() {
  if (!displayWidth_) displayWidth_ = posix::AskDisplayWidth();
  return *displayWidth_;
}

bool PosixHost::StandardInputIsConsole() { return ::isatty(STDIN_FILENO) == 1; }

void PosixHost::DiscardTypedKeys() {
  if (::isatty(STDIN_FILENO)) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void PosixHost::WaitForKey() {
  termios old{};
  termios raw{};
  bool terminal = ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (terminal) {
    raw = old;
    // Any key ends the wait, Ctrl-C included, so the settings always come back.
    posix::MakeRawInput(raw, /*keepSignalKeys=*/false);
    terminal = SaveTerminal(&old, STDIN_FILENO, old, raw);
  }
  if (terminal) SetModesRetrying(STDIN_FILENO, raw);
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

char PosixHost::CurrentDrive() { return Drives().CurrentDrive().value_or(kHostDrive); }

std::optional<std::string> PosixHost::CurrentDirectory(char drive) {
  drive = AsciiCapital(drive);
  return WithMemory(code::kOutOfMemory, [&]() -> std::optional<std::string> {
    if (Drives().Find(drive) != nullptr) return Drives().CurrentDirectory(drive);
    if (drive != kHostDrive) return std::nullopt;
    std::optional<std::string> directory = posix::WorkingDirectory();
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
    posix::OpenedPath opened = posix::OpenPath(Drives(), fullPath, OpenRequest{});
    const struct stat& status = opened.status;
    // A FIFO named by the sysop is a file of the board whose mode says who
    // may read it; standard input is no file of the board's.
    if (opened.result.ok() && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
      openInputs_.push_back(
          {opened.result.handle, status.st_mode & kGroupAndOther, status.st_uid, status.st_gid});
    }
    return opened.result;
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

OpenRequest PosixHost::OutputRequest() const {
  OpenRequest request;
  request.flags = O_WRONLY;
  request.forWriting = true;
  for (const OpenInput& input : openInputs_) request.allowed &= input.groupAndOther;
  if (!openInputs_.empty()) {
    request.controlOwner = posix::FileOwner{openInputs_.back().user, openInputs_.back().group};
  }
  return request;
}

OpenResult PosixHost::OpenForWriting(const std::string& fullPath) {
  OpenResult opened = WithMemory(code::kOutOfMemory, [&] {
    // Room to remember an unlocked output is made before it is opened.
    unlocked_.reserve(unlocked_.size() + 1);
    return posix::OpenPath(Drives(), fullPath, OutputRequest()).result;
  });
  if (opened.unlocked) unlocked_.push_back({opened.handle, -1});
  return opened;
}

OpenResult PosixHost::CreateNewFile(const std::string& fullPath) {
  OpenRequest request = OutputRequest();
  request.create = true;
  // The owner's bits come from the umask alone; group and other get no more
  // than every input open grants them.
  request.mode = 0600 | (request.allowed & 066);
  // Room to keep the new file's folder, for Flush, is had before the file
  // exists, so that no handle is loose while memory is taken.
  posix::OpenedPath created = WithMemory(code::kOutOfMemory, [&] {
    created_.reserve(created_.size() + 1);
    unlocked_.reserve(unlocked_.size() + 1);
    return posix::OpenPath(Drives(), fullPath, request);
  });
  if (created.existed) {
    // Another run may have created the file since it was found missing: it is
    // then opened as the existing file it is now, meets that run's lock, and
    // is cut off as an existing file is. What stays in the way (a directory,
    // a dangling link) is refused.
    OpenResult existing = OpenForWriting(fullPath);
    if (existing.fault == Fault::kFileNotFound) return Refused(Fault(Fault::kAccessDenied, EEXIST));
    if (!existing.ok()) return existing;
    if (Fault fault = Truncate(existing.handle); fault != Fault::kNone) {
      ::close(existing.handle);
      return Refused(fault);
    }
    // Its entry is as new as one this run made, and the run that made it
    // may lose its lock to this one before it syncs the directory.
    created_.emplace_back(existing.handle, std::move(created.folderPath));
    return existing;
  }
  // Lack of room while creating is lack of room for the directory entry.
  if (created.result.fault == Fault::kDiskFull) {
    return Refused(Fault(Fault::kDirectoryFull, created.result.fault.systemError()));
  }
  if (!created.result.ok()) {
    // Made by this run, the file was then locked by another run that opened
    // it in the meantime. That run found the file there and never syncs the
    // folder: the new entry is put on the disk here before the refusal,
    // which is what the run reports.
    if (created.result.fault.step() == Fault::Step::kLocking) {
      (void)SyncedDirectory(created.folderPath);
    }
    return created.result;
  }
  created_.emplace_back(created.result.handle, std::move(created.folderPath));
  if (created.result.unlocked) unlocked_.push_back({created.result.handle, -1});
  return created.result;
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
  return WriteAll(handle, data, size);
}

// The output's handle is open for writing only; the file is read through a
// handle of its own, opened anew on the same file (not by its name, which
// another program may have moved) the first time.
TransferResult PosixHost::ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                                   std::size_t capacity) {
  auto output = std::find_if(unlocked_.begin(), unlocked_.end(),
                             [&](const UnlockedOutput& entry) { return entry.handle == handle; });
  if (output == unlocked_.end()) return TransferResult{0, Fault(Fault::kAccessDenied, EBADF)};
  if (output->reader < 0) {
    char sameFile[32];
    std::snprintf(sameFile, sizeof sameFile, "/proc/self/fd/%d", handle);
    output->reader = OpenRetrying(sameFile, O_RDONLY);
    if (output->reader < 0) return TransferResult{0, FaultForErrno(errno)};
  }
  ssize_t count = RetryingInterrupted(
      [&] { return ::pread(output->reader, buffer, capacity, static_cast<off_t>(offset)); });
  if (count < 0) return TransferResult{0, FaultForErrno(errno)};
  return TransferResult{static_cast<std::size_t>(count), Fault::kNone};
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
  Fault fault = SyncedDirectory(created->second);
  if (fault == Fault::kNone) created_.erase(created);
  return fault;
}

Fault PosixHost::Close(Handle handle) {
  RestoreTerminals(this, handle);
  std::erase_if(openInputs_, [&](const OpenInput& input) { return input.handle == handle; });
  std::erase_if(created_, [&](const auto& entry) { return entry.first == handle; });
  std::erase_if(unlocked_, [&](const UnlockedOutput& output) {
    if (output.handle != handle) return false;
    if (output.reader >= 0) ::close(output.reader);
    return true;
  });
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
  termios raw = modes;
  posix::MakeRawInput(raw, /*keepSignalKeys=*/true);
  if (!SaveTerminal(this, handle, modes, raw)) return Fault::kNone;
  if (SetModesRetrying(handle, raw) != 0) return FaultForErrno(errno);
  return Fault::kNone;
}

std::optional<FileIdentity> PosixHost::IdentifyHandle(Handle handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

std::optional<FileIdentity> PosixHost::IdentifyPath(const std::string& fullPath) {
  std::optional<struct stat> status =
      WithMemory(code::kOutOfMemory, [&] { return posix::StatusOfPath(Drives(), fullPath); });
  if (!status) return std::nullopt;
  return IdentityOf(*status);
}

std::string PosixHost::HostPathName(const std::string& fullPath) {
  return posix::HostPathOf(Drives(), fullPath);
}

// The C library's own words, untranslated, as a log line wants them; its
// message for a number it does not know would take memory, so such a number
// has none here.
std::string_view PosixHost::SystemErrorText(int systemError, std::span<char> buffer) {
  std::string_view words = posix::OwnRefusalText(systemError);
  if (words.empty() && systemError > 0) {
    const char* system = ::strerrordesc_np(systemError);
    if (system != nullptr) words = system;
  }
  std::size_t size = std::min(words.size(), buffer.size());
  std::copy_n(words.data(), size, buffer.data());
  return {buffer.data(), size};
}

}  // namespace tagmix
