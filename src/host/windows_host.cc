#include "host/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ascii_case.h"
#include "base/out_of_memory.h"
#include "base/path_components.h"
#include "host/windows/command_line.h"
#include "host/windows/drive_map.h"
#include "host/windows/file_identity.h"
#include "host/windows/host_paths.h"
#include "host/windows/refusals.h"
#include "host/windows/transfers.h"
#include "host/windows/wide_text.h"

namespace tagmix {

using windows::DirectoryOf;
using windows::FaultForError;
using windows::IdentityOf;
using windows::kLargestTransfer;
using windows::kLongPathPrefix;
using windows::kLongUncPrefix;
using windows::kShareAll;
using windows::LastFault;
using windows::LongPathOf;
using windows::Narrow;
using windows::PathIdentity;
using windows::SystemText;
using windows::Widen;
using windows::WriteAll;

namespace {

HANDLE OpenPathFor(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition) {
  return ::CreateFileW(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

struct WindowsHost::OpenHandle {
  HANDLE system = INVALID_HANDLE_VALUE;
  bool inUse = false;
  bool silent = false;  // a device that reads nothing and holds no handle
  std::optional<DWORD> savedConsoleMode;
};

struct WindowsHost::HostPath {
  std::wstring path;
  Fault fault = Fault::kNone;
};

WindowsHost::WindowsHost() noexcept {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetUpConsole();
}

WindowsHost::WindowsHost(std::vector<DriveVariable> driveMap) noexcept : WindowsHost() {
  driveMap_ = std::move(driveMap);
}

WindowsHost::WindowsHost(const wchar_t* commandLine, std::vector<DriveVariable> driveMap) noexcept
    : WindowsHost(std::move(driveMap)) {
  commandLine_ = commandLine;
}

// Everything here takes memory, so it waits for the run's start-up check. It
// is all worked out first and then moved into place, which takes none; a lack
// of it raises 7 and leaves a drive table without a map.
void WindowsHost::GatherFacts() const {
  std::string commandTail =
      windows::CommandTailOf(commandLine_ != nullptr ? commandLine_ : ::GetCommandLineW());
  std::vector<DriveVariable> driveMap =
      driveMap_ ? *driveMap_ : ReadDriveVariables(windows::EnvironmentVariable);
  std::optional<HostDirectory> working;
  std::optional<char> own;
  if (std::optional<std::wstring> directory = windows::WorkingDirectory()) {
    working = DirectoryOf(*directory);
    if (directory->size() >= 2 && (*directory)[1] == L':') {
      own = AsciiCapital(static_cast<char>((*directory)[0]));
    }
  }
  DriveTable drives(windows::ResolveDriveMap(driveMap, working), working, own,
                    windows::SameComponentIgnoringCase);
  // The own drive's current directory is the working directory, spelled as
  // the system gave it.
  char current = drives.CurrentDrive().value_or(ownDrive_);
  bool ownIsCurrent = own && working && current == *own && drives.Find(*own) == nullptr;
  std::vector<std::string> givenOwn;
  if (ownIsCurrent) givenOwn.assign(working->begin() + 1, working->end());

  facts_.commandTail = std::move(commandTail);
  facts_.currentDirectoryOnDrive = drives.CurrentDrive().has_value();
  drives_ = std::move(drives);
  ownDrive_ = current;
  if (ownIsCurrent) givenDirectories_[static_cast<std::size_t>(*own - 'A')] = std::move(givenOwn);
}

const HostFacts& WindowsHost::Facts() const {
  if (!gathered_) {
    gathered_ = true;
    facts_.systemVersion = DosVersion{5, 50};
    facts_.textMemoryLimit = kTextMemoryLimit;
    WithMemory(code::kOutOfMemory, [this] { GatherFacts(); });
  }
  return facts_;
}

const DriveTable& WindowsHost::Drives() const {
  Facts();
  return drives_;
}

WindowsHost::~WindowsHost() {
  // What is still open when the host goes was left by a run that has ended;
  // a refused close has nobody left to tell.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].inUse) static_cast<void>(Close(static_cast<Handle>(i)));
  }
}

char WindowsHost::CurrentDrive() {
  Facts();
  return ownDrive_;
}

std::optional<std::string> WindowsHost::CurrentDirectory(char drive) {
  drive = AsciiCapital(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  return WithMemory(code::kOutOfMemory, [&] { return GivenDirectory(drive); });
}

// What CurrentDirectory hands out, kept as the components given for the
// drive; they are worked out whole before they replace the old ones.
std::optional<std::string> WindowsHost::GivenDirectory(char drive) {
  std::vector<std::string>& given = givenDirectories_[static_cast<std::size_t>(drive - 'A')];
  if (Drives().Find(drive) != nullptr) {
    std::optional<std::string> directory = drives_.CurrentDirectory(drive);
    given = HostDirectoryOf(*directory, kPathSeparators);
    return directory;
  }
  if (drive != ownDrive_) {
    wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
    // The system keeps a current directory for each drive: the full path of
    // the bare drive is it.
    wchar_t bare[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    std::optional<std::wstring> full = SystemText([&](wchar_t* buffer, DWORD size) {
      return ::GetFullPathNameW(bare, size, buffer, nullptr);
    });
    if (!full) return std::nullopt;
    HostDirectory directory = DirectoryOf(*full);
    given =
        std::vector<std::string>(directory.begin() + (directory.empty() ? 0 : 1), directory.end());
  }
  std::string directory;
  for (const std::string& part : given) directory += "\\" + part;
  return directory.empty() ? "\\" : directory;
}

WindowsHost::HostPath WindowsHost::HostPathOf(const std::string& fullPath) const {
  if (fullPath.size() < 3 || fullPath[1] != ':' || fullPath.find('\0') != std::string::npos) {
    return HostPath{L"", Fault::kPathNotFound};
  }
  char drive = AsciiCapital(fullPath[0]);
  if (drive < 'A' || drive > 'Z') return HostPath{L"", Fault::kPathNotFound};
  std::wstring path;
  Fault fault = Fault::kNone;
  if (const MappedDrive* mapped = Drives().Find(drive)) {
    // A drive whose directory is missing is not ready, its paths kept to name
    // where it leads.
    const Fault notReady(Fault::kNotReady, mapped->missingError);
    if (!mapped->root && !mapped->missingRoot) return HostPath{L"", notReady};
    if (!mapped->root) fault = notReady;
    path = LongPathOf(mapped->root ? *mapped->root : *mapped->missingRoot);
  } else {
    wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return HostPath{L"", Fault::kPathNotFound};
    path = std::wstring(kLongPathPrefix) + root[0] + L':';
  }
  // The components that the current directory handed out spell themselves
  // as the system gave them; the name's own are bytes of the OEM code page.
  const std::vector<std::string>& given = givenDirectories_[static_cast<std::size_t>(drive - 'A')];
  std::vector<std::string_view> parts = SplitPath(std::string_view(fullPath).substr(2));
  bool fromDirectory = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    fromDirectory = fromDirectory && i < given.size() && parts[i] == given[i];
    path += L'\\';
    path += Widen(parts[i], fromDirectory ? CP_UTF8 : CP_OEMCP);
  }
  if (parts.empty()) path += L'\\';
  return HostPath{path, fault};
}

WindowsHost::OpenHandle* WindowsHost::Find(Handle handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= files_.size()) return nullptr;
  OpenHandle& file = files_[static_cast<std::size_t>(handle)];
  return file.inUse ? &file : nullptr;
}

Handle WindowsHost::FreeSlot() {
  return WithMemory(code::kOutOfMemory, [&] {
    auto free =
        std::find_if(files_.begin(), files_.end(), [](const OpenHandle& f) { return !f.inUse; });
    if (free == files_.end()) free = files_.insert(files_.end(), OpenHandle{});
    return static_cast<Handle>(free - files_.begin());
  });
}

Handle WindowsHost::Keep(Handle slot, void* systemHandle, bool silent) {
  files_[static_cast<std::size_t>(slot)] =
      OpenHandle{static_cast<HANDLE>(systemHandle), true, silent, std::nullopt};
  return slot;
}

// The path and the slot for the handle are had before anything is opened,
// and a refusal needs no memory to be told: no handle is open while memory is
// taken, so running out of it leaves none behind.
WindowsHost::HostPath WindowsHost::PathAndSlot(const std::string& fullPath, Handle& slot) {
  HostPath host = WithMemory(code::kOutOfMemory, [&] { return HostPathOf(fullPath); });
  if (host.fault == Fault::kNone) slot = FreeSlot();
  return host;
}

OpenResult WindowsHost::OpenForReading(const std::string& fullPath) {
  Handle slot = kNoHandle;
  HostPath host = PathAndSlot(fullPath, slot);
  if (host.fault != Fault::kNone) return Refused(host.fault);
  HANDLE handle = OpenPathFor(host.path, GENERIC_READ, kShareAll, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return Refused(LastFault());
  return OpenResult{Keep(slot, handle, false), Fault::kNone};
}

OpenResult WindowsHost::OpenStandardInput() {
  Handle slot = FreeSlot();
  HANDLE process = ::GetCurrentProcess();
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return Refused(LastFault());
  }
  return OpenResult{Keep(slot, copy, false), Fault::kNone};
}

OpenResult WindowsHost::OpenEmptyInput() {
  return OpenResult{Keep(FreeSlot(), INVALID_HANDLE_VALUE, true), Fault::kNone};
}

OpenResult WindowsHost::OpenForWriting(const std::string& fullPath) {
  Handle slot = kNoHandle;
  HostPath host = PathAndSlot(fullPath, slot);
  if (host.fault != Fault::kNone) return Refused(host.fault);
  DWORD attributes = ::GetFileAttributesW(host.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Refused(LastFault());
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
    return Refused(Fault::kAccessDenied);
  }
  HANDLE handle = OpenPathFor(host.path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return Refused(LastFault());
  return OpenResult{Keep(slot, handle, false), Fault::kNone};
}

OpenResult WindowsHost::CreateNewFile(const std::string& fullPath) {
  Handle slot = kNoHandle;
  HostPath host = PathAndSlot(fullPath, slot);
  if (host.fault != Fault::kNone) return Refused(host.fault);
  HANDLE handle = OpenPathFor(host.path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
  if (handle != INVALID_HANDLE_VALUE) return OpenResult{Keep(slot, handle, false), Fault::kNone};
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    // Another run may have created the file since it was found missing: it is
    // then opened as the existing file it is now, meets that run's sharing
    // mode, and is cut off as an existing file is. A directory in the way is
    // refused by OpenForWriting.
    OpenResult existing = OpenForWriting(fullPath);
    if (existing.fault == Fault::kFileNotFound) {
      return Refused(Fault(Fault::kAccessDenied, static_cast<int>(error)));
    }
    if (!existing.ok()) return existing;
    if (Fault fault = Truncate(existing.handle); fault != Fault::kNone) {
      // The refused cut is what the caller is told; the handle goes with it.
      static_cast<void>(Close(existing.handle));
      return Refused(fault);
    }
    return existing;
  }
  // Lack of room while creating is lack of room for the directory entry.
  Fault fault = FaultForError(error);
  return Refused(fault == Fault::kDiskFull ? Fault(Fault::kDirectoryFull, fault.systemError())
                                           : fault);
}

Fault WindowsHost::Truncate(Handle handle) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return Fault::kOtherRefusal;
  if (file->silent || ::GetFileType(file->system) != FILE_TYPE_DISK) return Fault::kNone;
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file->system, start, nullptr, FILE_BEGIN)) return LastFault();
  if (!::SetEndOfFile(file->system)) return LastFault();
  return Fault::kNone;
}

TransferResult WindowsHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return TransferResult{0, Fault::kOtherRefusal};
  if (file->silent) return TransferResult{0, Fault::kNone};
  DWORD got = 0;
  DWORD chunk = static_cast<DWORD>(std::min(capacity, kLargestTransfer));
  if (!::ReadFile(file->system, buffer, chunk, &got, nullptr)) {
    // A pipe whose writer has gone has ended.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return TransferResult{0, Fault::kNone};
    return TransferResult{0, LastFault()};
  }
  return TransferResult{got, Fault::kNone};
}

TransferResult WindowsHost::ReadBack(Handle, std::uint64_t, char*, std::size_t) {
  return TransferResult{0, Fault::kOtherRefusal};
}

TransferResult WindowsHost::Write(Handle handle, const char* data, std::size_t size) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return TransferResult{0, Fault::kOtherRefusal};
  return WriteAll(file->system, data, size);
}

Fault WindowsHost::Flush(Handle handle) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return Fault::kOtherRefusal;
  if (file->silent || ::GetFileType(file->system) != FILE_TYPE_DISK) return Fault::kNone;
  if (!::FlushFileBuffers(file->system)) return LastFault();
  return Fault::kNone;
}

Fault WindowsHost::Close(Handle handle) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return Fault::kOtherRefusal;
  OpenHandle closing = *file;
  *file = OpenHandle{};
  if (closing.silent) return Fault::kNone;
  if (closing.savedConsoleMode) ::SetConsoleMode(closing.system, *closing.savedConsoleMode);
  if (!::CloseHandle(closing.system)) return LastFault();
  return Fault::kNone;
}

bool WindowsHost::IsCharacterDevice(Handle handle) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return false;
  return file->silent || ::GetFileType(file->system) == FILE_TYPE_CHAR;
}

Fault WindowsHost::SetRawMode(Handle handle) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return Fault::kOtherRefusal;
  DWORD mode;
  if (file->silent || !::GetConsoleMode(file->system, &mode)) return Fault::kNone;
  if (!file->savedConsoleMode) file->savedConsoleMode = mode;
  if (!::SetConsoleMode(file->system, mode & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT})) {
    return LastFault();
  }
  return Fault::kNone;
}

std::optional<FileIdentity> WindowsHost::IdentifyHandle(Handle handle) {
  OpenHandle* file = Find(handle);
  BY_HANDLE_FILE_INFORMATION information;
  if (file == nullptr || file->silent ||
      !::GetFileInformationByHandle(file->system, &information)) {
    return std::nullopt;
  }
  return IdentityOf(information);
}

std::optional<FileIdentity> WindowsHost::IdentifyPath(const std::string& fullPath) {
  HostPath host = WithMemory(code::kOutOfMemory, [&] { return HostPathOf(fullPath); });
  if (host.fault != Fault::kNone) return std::nullopt;
  return PathIdentity(host.path);
}

// The path as the system shows it, without the long-path prefix that turns
// its name rules off.
std::string WindowsHost::HostPathName(const std::string& fullPath) {
  HostPath host = HostPathOf(fullPath);
  std::wstring_view path = host.path;
  if (path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
    return "\\\\" + Narrow(path.substr(kLongUncPrefix.size()), CP_UTF8);
  }
  if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
    path.remove_prefix(kLongPathPrefix.size());
  }
  return Narrow(path, CP_UTF8);
}

// The system's message for the number, in UTF-8, without the full stop and
// line end it ends with; made in fixed buffers, as the report that shows it
// takes no memory.
std::string_view WindowsHost::SystemErrorText(int systemError, std::span<char> buffer) {
  if (systemError == 0 || buffer.empty()) return {};
  std::array<wchar_t, 512> words;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(systemError), 0, words.data(),
                                  static_cast<DWORD>(words.size()), nullptr);
  while (length > 0 && (words[length - 1] == L'\r' || words[length - 1] == L'\n' ||
                        words[length - 1] == L' ' || words[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) return {};
  int size =
      ::WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(length), buffer.data(),
                            static_cast<int>(buffer.size()), nullptr, nullptr);
  return {buffer.data(), static_cast<std::size_t>(size > 0 ? size : 0)};
}

}  // namespace tagmix
