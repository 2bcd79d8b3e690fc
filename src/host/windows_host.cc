#include "host/windows_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/ascii_case.h"
#include "base/out_of_memory.h"

namespace tagmix {

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr int kFallbackWidth = 80;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A system handle closed when it goes, however the scope is left.
struct ClosingHandle {
  explicit ClosingHandle(HANDLE systemHandle) : handle(systemHandle) {}
  ClosingHandle(const ClosingHandle&) = delete;
  ClosingHandle& operator=(const ClosingHandle&) = delete;
  ~ClosingHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  HANDLE handle;
};

// The one table of what the system's refusals mean in DOS terms. Win32 error
// numbers below 90 are the DOS extended errors themselves.
Fault FaultForError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return Fault::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return Fault::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Fault::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Fault::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
      return Fault::kSharingViolation;
    case ERROR_LOCK_VIOLATION:
      return Fault::kLockViolation;
    case ERROR_CANNOT_MAKE:
      return Fault::kDirectoryFull;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return Fault::kDiskFull;
    case ERROR_WRITE_PROTECT:
      return Fault::kWriteProtected;
    case ERROR_BAD_UNIT:
      return Fault::kUnknownUnit;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEVICE_NOT_CONNECTED:
      return Fault::kNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return Fault::kUnknownMedia;
    case ERROR_OUT_OF_PAPER:
      return Fault::kOutOfPaper;
    case ERROR_WRITE_FAULT:
      return Fault::kWriteFault;
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_WRONG_DISK:
    case ERROR_IO_DEVICE:
      return Fault::kHardwareError;
    default:
      return Fault::kOtherRefusal;
  }
}

Fault LastFault() { return FaultForError(::GetLastError()); }

OpenResult Refused(Fault fault) { return OpenResult{kNoHandle, fault}; }

std::wstring Widen(std::string_view bytes, UINT codePage, DWORD flags = 0) {
  if (bytes.empty()) return std::wstring();
  int size = static_cast<int>(bytes.size());
  int wide = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), wide);
  return text;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int narrow = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), narrow, nullptr, nullptr);
  return bytes;
}

// The command line in the OEM code page, each character exactly or not at
// all. The system's default best-fit substitution turns a character that
// the code page lacks into a look-alike ("\u0101" into "a", a full-width
// backslash into a real one), so that a name could reach a file it does not
// spell. Without it such a character becomes "?", a wildcard, which the name
// rules refuse; outside a name it is no option, and the command line is in
// error.
std::string OemBytes(std::wstring_view text) {
  if (text.empty()) return std::string();
  static constexpr char kNoExactForm[] = "?";
  int size = static_cast<int>(text.size());
  int narrow = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                     kNoExactForm, nullptr);
  std::string bytes(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), narrow,
                        kNoExactForm, nullptr);
  return bytes;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A text the system writes into a buffer: `ask(buffer, size)` returns its
// length without the NUL, or the size it needs when the buffer is too small,
// or 0 on failure. The buffer starts small and grows as asked; some systems
// (wine) mishandle buffers of 32,768 characters, the longest path.
template <typename Ask>
std::optional<std::wstring> SystemText(Ask ask) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ask(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::nullopt;
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length + 1);
  }
}

template <typename Char>
std::vector<std::basic_string<Char>> SplitComponents(std::basic_string_view<Char> path) {
  std::vector<std::basic_string<Char>> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == Char('\\') || path[i] == Char('/')) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A directory of the system as the drive table takes it, in UTF-8: the
// volume first ("Z:" or "\\server\share"), then the components.
HostDirectory DirectoryOf(std::wstring_view path) {
  bool unc = false;
  if (path.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
    path.remove_prefix(kLongUncPrefix.size());
    unc = true;
  } else if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
    path.remove_prefix(kLongPathPrefix.size());
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    path.remove_prefix(2);
    unc = true;
  }
  std::vector<std::wstring> parts = SplitComponents(path);
  HostDirectory directory;
  std::size_t first = 0;
  if (unc) {
    // The server and the share together name the volume.
    if (parts.size() < 2) return directory;
    directory.push_back(Narrow(L"\\\\" + parts[0] + L"\\" + parts[1], CP_UTF8));
    first = 2;
  }
  for (std::size_t i = first; i < parts.size(); ++i) directory.push_back(Narrow(parts[i], CP_UTF8));
  return directory;
}

// The "\\?\" form of a directory of the drive table.
std::wstring LongPathOf(const HostDirectory& directory) {
  std::wstring path;
  for (std::size_t i = 0; i < directory.size(); ++i) {
    std::wstring part = Widen(directory[i], CP_UTF8);
    if (i == 0) {
      path = part.size() > 2 && IsSeparator(part[0]) ? std::wstring(kLongUncPrefix) + part.substr(2)
                                                     : std::wstring(kLongPathPrefix) + part;
    } else {
      path += L'\\';
      path += part;
    }
  }
  return path;
}

std::optional<std::wstring> WorkingDirectory() {
  return SystemText(
      [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

bool SameComponentIgnoringCase(std::string_view a, std::string_view b) {
  std::wstring wideA = Widen(a, CP_UTF8);
  std::wstring wideB = Widen(b, CP_UTF8);
  return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The "\\?\" form of a directory of the drive table, as a path that opens
// it: a volume alone needs its root's backslash, or it names the device.
std::wstring OpenablePathOf(const HostDirectory& directory) {
  std::wstring path = LongPathOf(directory);
  if (directory.size() == 1) path += L'\\';
  return path;
}

// The identity of the directory at a "\\?\" path; none when it cannot be
// opened or is no directory. Nothing takes memory while it is open.
std::optional<FileIdentity> DirectoryIdentity(const std::wstring& path) {
  ClosingHandle directory{::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (directory.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(directory.handle, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  return IdentityOf(information);
}

// A directory that the drive map names: its full path and its identity.
struct FoundDirectory {
  HostDirectory path;
  FileIdentity identity;
};

// The directory a variable of the drive map names, by its full path; none
// when it is no directory. Nothing here asks the system for the path it has
// for an open handle, which some systems (wine) cannot give for a long path.
std::optional<FoundDirectory> FindMappedDirectory(const std::string& directory) {
  std::wstring given = Widen(directory, CP_UTF8);
  std::optional<std::wstring> full = SystemText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(given.c_str(), size, buffer, nullptr);
  });
  if (!full) return std::nullopt;
  HostDirectory path = DirectoryOf(*full);
  if (path.empty()) return std::nullopt;
  std::optional<FileIdentity> identity = DirectoryIdentity(OpenablePathOf(path));
  if (!identity) return std::nullopt;
  return FoundDirectory{std::move(path), *identity};
}

// The drive map's directories as the drive table takes them. A mapped
// directory that is the working directory or one above it is spelled as the
// working directory spells it, found there by its identity, so that a link
// or a short name in either still finds the drive that holds the working
// directory; any other keeps its full path.
std::vector<MappedDrive> ResolveDriveMap(const std::vector<DriveVariable>& driveMap,
                                         const std::optional<HostDirectory>& working) {
  std::vector<std::optional<FoundDirectory>> found;
  found.reserve(driveMap.size());
  for (const DriveVariable& variable : driveMap) {
    found.push_back(FindMappedDirectory(variable.directory));
  }
  // The identities of the working directory's first 1, 2, ... components.
  std::vector<std::optional<FileIdentity>> above;
  bool anyFound =
      std::any_of(found.begin(), found.end(), [](const auto& f) { return f.has_value(); });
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
    if (found[i]) {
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

// The command line after the program's name. The name ends at the closing
// quote when it begins with one, else at the first blank or tab; that is how
// the system itself finds the program.
std::wstring_view TailOf(std::wstring_view commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    end = commandLine.find(L'"', 1);
    end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
  }
  return commandLine.substr(end);
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

std::optional<int> ColumnsOf(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (!::GetConsoleScreenBufferInfo(handle, &information) || information.dwSize.X <= 0) {
    return std::nullopt;
  }
  return static_cast<int>(information.dwSize.X);
}

int AskDisplayWidth() {
  if (std::optional<int> columns = ColumnsOf(::GetStdHandle(STD_OUTPUT_HANDLE))) return *columns;
  HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return kFallbackWidth;
  std::optional<int> columns = ColumnsOf(console);
  ::CloseHandle(console);
  return columns.value_or(kFallbackWidth);
}

void WriteAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    size -= written;
  }
}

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
  // Asked once: each question is a round trip to the console (under wine, to
  // its server), which before every write cost a run with many reports more
  // than all its file work.
  outputIsDisplay_ = IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
  // The display text spells each shown byte as its code page 437 glyph; the
  // console shows the glyph that the OEM code page has for that byte.
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    wchar_t board = 0;
    wchar_t oem = 0;
    bool shown = byte < 32 || byte > 126;
    if (shown && byte != 0 &&
        ::MultiByteToWideChar(437, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &c, 1, &board, 1) ==
            1 &&
        ::MultiByteToWideChar(CP_OEMCP, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &c, 1, &oem, 1) ==
            1 &&
        board != oem) {
      respelled_[respelledCount_++] = {board, oem};
    }
  }
  std::sort(respelled_.begin(), respelled_.begin() + static_cast<std::ptrdiff_t>(respelledCount_));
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
      OemBytes(TailOf(commandLine_ != nullptr ? commandLine_ : ::GetCommandLineW()));
  std::vector<DriveVariable> driveMap =
      driveMap_ ? *driveMap_ : ReadDriveVariables(EnvironmentVariable);
  std::optional<HostDirectory> working;
  std::optional<char> own;
  if (std::optional<std::wstring> directory = WorkingDirectory()) {
    working = DirectoryOf(*directory);
    if (directory->size() >= 2 && (*directory)[1] == L':') {
      own = AsciiCapital(static_cast<char>((*directory)[0]));
    }
  }
  DriveTable drives(ResolveDriveMap(driveMap, working), working, own, SameComponentIgnoringCase);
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
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].inUse) Close(static_cast<Handle>(i));
  }
}

// One UTF-8 sequence of the display text at the start of `text`: its code
// unit and its length. The console's display text holds nothing outside the
// Basic Multilingual Plane; anything else, or a broken sequence, is one "?".
std::pair<wchar_t, std::size_t> WindowsHost::NextShown(std::string_view text) const {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned lead = byte(0);
  std::uint32_t point = L'?';
  std::size_t length = 1;
  if (lead < 0x80) {
    point = lead;
  } else if ((lead & 0xE0) == 0xC0 && continues(1)) {
    point = ((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    length = 2;
  } else if ((lead & 0xF0) == 0xE0 && continues(1) && continues(2)) {
    point = ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    length = 3;
  }
  auto last = respelled_.begin() + static_cast<std::ptrdiff_t>(respelledCount_);
  auto found =
      std::lower_bound(respelled_.begin(), last, Respelling{static_cast<wchar_t>(point), 0});
  if (found != last && found->first == static_cast<wchar_t>(point)) {
    point = found->second;
  }
  return {static_cast<wchar_t>(point), length};
}

std::wstring WindowsHost::DisplayForm(std::string_view text) const {
  std::wstring shown;
  while (!text.empty()) {
    auto [unit, length] = NextShown(text);
    shown += unit;
    text.remove_prefix(length);
  }
  return shown;
}

void WindowsHost::WriteToConsole(std::string_view bytes) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  if (!outputIsDisplay_) {
    WriteAll(output, bytes.data(), bytes.size());
    return;
  }
  // In pieces through a fixed buffer: the console never allocates.
  std::array<wchar_t, 512> shown;
  while (!bytes.empty()) {
    std::size_t count = 0;
    while (!bytes.empty() && count < shown.size()) {
      auto [unit, length] = NextShown(bytes);
      shown[count++] = unit;
      bytes.remove_prefix(length);
    }
    for (std::size_t done = 0; done < count;) {
      DWORD written = 0;
      if (!::WriteConsoleW(output, shown.data() + done, static_cast<DWORD>(count - done), &written,
                           nullptr) ||
          written == 0) {
        return;  // The console never fails a run.
      }
      done += written;
    }
  }
}

bool WindowsHost::StandardOutputIsDisplay() { return outputIsDisplay_; }

bool WindowsHost::DisplayTakesUtf8() { return true; }

int WindowsHost::DisplayWidth() {
  if (!displayWidth_) displayWidth_ = AskDisplayWidth();
  return *displayWidth_;
}

bool WindowsHost::StandardInputIsConsole() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

void WindowsHost::DiscardTypedKeys() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) ::FlushConsoleInputBuffer(input);
}

void WindowsHost::WaitForKey() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  if (!IsConsole(input)) {
    char key;
    DWORD got = 0;
    ::ReadFile(input, &key, 1, &got, nullptr);
    return;
  }
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

void WindowsHost::Pause(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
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
    given = SplitComponents(std::string_view(*directory));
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
  if (const MappedDrive* mapped = Drives().Find(drive)) {
    if (!mapped->root) return HostPath{L"", Fault::kNotReady};
    path = LongPathOf(*mapped->root);
  } else {
    wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return HostPath{L"", Fault::kPathNotFound};
    path = std::wstring(kLongPathPrefix) + root[0] + L':';
  }
  // The components that the current directory handed out spell themselves
  // as the system gave them; the name's own are bytes of the OEM code page.
  const std::vector<std::string>& given = givenDirectories_[static_cast<std::size_t>(drive - 'A')];
  std::vector<std::string> parts = SplitComponents(std::string_view(fullPath).substr(2));
  bool fromDirectory = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    fromDirectory = fromDirectory && i < given.size() && parts[i] == given[i];
    path += L'\\';
    path += Widen(parts[i], fromDirectory ? CP_UTF8 : CP_OEMCP);
  }
  if (parts.empty()) path += L'\\';
  return HostPath{path, Fault::kNone};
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
    if (existing.fault == Fault::kFileNotFound) return Refused(Fault::kAccessDenied);
    if (!existing.ok()) return existing;
    if (Fault fault = Truncate(existing.handle); fault != Fault::kNone) {
      Close(existing.handle);
      return Refused(fault);
    }
    return existing;
  }
  // Lack of room while creating is lack of room for the directory entry.
  Fault fault = FaultForError(error);
  return Refused(fault == Fault::kDiskFull ? Fault::kDirectoryFull : fault);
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
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  if (!::ReadFile(file->system, buffer, chunk, &got, nullptr)) {
    // A pipe whose writer has gone has ended.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return TransferResult{0, Fault::kNone};
    return TransferResult{0, LastFault()};
  }
  return TransferResult{got, Fault::kNone};
}

TransferResult WindowsHost::Write(Handle handle, const char* data, std::size_t size) {
  OpenHandle* file = Find(handle);
  if (file == nullptr) return TransferResult{0, Fault::kOtherRefusal};
  std::size_t taken = 0;
  while (taken < size) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - taken, 1u << 30));
    if (!::WriteFile(file->system, data + taken, chunk, &written, nullptr)) {
      return TransferResult{taken, LastFault()};
    }
    // A write that takes nothing and says nothing has no room left.
    if (written == 0) return TransferResult{taken, Fault::kDiskFull};
    taken += written;
  }
  return TransferResult{taken, Fault::kNone};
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
  HANDLE handle = ::CreateFileW(host.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  bool known = ::GetFileInformationByHandle(handle, &information);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return IdentityOf(information);
}

}  // namespace tagmix
