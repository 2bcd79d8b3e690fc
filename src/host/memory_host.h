#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/drive_table.h"
#include "host/host.h"

namespace tagmix {

/// A host in memory for tests: drives with current directories, directories,
/// files and character devices, a disk that fills, and a scripted console.
/// Paths are full DOS paths; letter case does not matter, as on DOS. Faults
/// on demand, counts and the log of operations come from wrapping it in a
/// FaultInjectingHost.
class MemoryHost : public Host {
 public:
  /// Starts with drive C, its root as current directory, and the current
  /// drive C; the console is redirected, 80 columns wide.
  MemoryHost();

  // The file system.
  void AddDrive(char drive, std::string currentDirectory = "\\");
  void SetCurrentDrive(char drive) { currentDrive_ = drive; }
  /// Makes `directory` the current directory of the drive, adding both.
  void SetDriveDirectory(char drive, const std::string& directory);
  /// Adds a directory and its parents.
  void AddDirectory(const std::string& fullPath);
  /// Adds or replaces a file; its directories are made as needed.
  void AddFile(const std::string& fullPath, std::string bytes);
  /// Adds a character device at a path, delivering `bytes` and then no more.
  void AddDevice(const std::string& fullPath, std::string bytes = "");
  void SetReadOnly(const std::string& fullPath, bool readOnly = true);
  /// Opens of this path are refused as if another program held it.
  void HoldFile(const std::string& fullPath, Fault fault = Fault::kSharingViolation);
  /// Every file operation on the drive fails with the fault (a drive with no
  /// disk: Fault::kNotReady).
  void SetDriveFault(char drive, Fault fault);
  /// Bytes the files on a drive may hold together; a write past it is short.
  void SetCapacity(char drive, std::size_t bytes);
  /// Outputs are opened without a lock, as on a file system that has none:
  /// another handle may write them meanwhile (OpenResult::unlocked).
  void SetWithoutLocks(bool withoutLocks = true) { withoutLocks_ = withoutLocks; }
  /// Makes an alias path lead to the same file as the target (a link).
  void AddLink(const std::string& aliasPath, const std::string& targetPath);
  /// Maps a drive as the drive map does: the letter stands for `directory`, a
  /// full path on the host's own drives ("E:\EMU"), and hides any own drive
  /// of that letter. A directory that is not there is a drive not ready. The
  /// DriveTable decides the current drive from the map and the own current
  /// drive and directory, anew at each call, so a test may set them in any
  /// order before the run.
  void MapDrive(char letter, const std::string& directory);

  bool Exists(const std::string& fullPath) const;
  std::optional<std::string> FileContents(const std::string& fullPath) const;
  /// Every file on every drive, by normalised path.
  std::map<std::string, std::string> AllFiles() const;
  /// Paths that were created, in order.
  const std::vector<std::string>& created() const { return created_; }
  /// Handles still open (a test checks that a run leaves none).
  std::size_t openHandleCount() const { return handles_.size(); }

  // The process and the console.
  void SetCommandTail(std::string tail) { facts_.commandTail = std::move(tail); }
  void SetSystemVersion(DosVersion version) { facts_.systemVersion = version; }
  /// When not available, Facts() raises 7, as a host that runs out of memory
  /// while gathering them does.
  void SetDataMemoryAvailable(bool available) { dataMemoryAvailable_ = available; }
  void SetTextMemoryLimit(std::size_t bytes) { facts_.textMemoryLimit = bytes; }
  /// The line end of console text on the system the tests are built for, as
  /// the real host of that system has it.
#ifdef _WIN32
  static constexpr LineEnd kSystemConsoleLineEnd = LineEnd::kCrLf;
#else
  static constexpr LineEnd kSystemConsoleLineEnd = LineEnd::kLf;
#endif
  /// The console's line end; kSystemConsoleLineEnd until set.
  void SetConsoleLineEnd(LineEnd lineEnd) { consoleLineEnd_ = lineEnd; }
  void SetDisplay(bool isDisplay) { isDisplay_ = isDisplay; }
  void SetDisplayWidth(int width) { width_ = width; }
  void SetDisplayTakesUtf8(bool takesUtf8) { displayTakesUtf8_ = takesUtf8; }
  void SetStandardInputIsConsole(bool isConsole) { stdinIsConsole_ = isConsole; }
  /// What OpenStandardInput delivers.
  void SetStandardInput(std::string bytes) { standardInput_ = std::move(bytes); }

  const std::string& console() const { return console_; }
  /// What was written to standard error.
  const std::string& standardError() const { return standardError_; }
  int keyWaits() const { return keyWaits_; }
  int keyDiscards() const { return keyDiscards_; }
  int pauses() const { return pauses_; }
  /// The order of console events: "W" for a write, "D" discard, "P" pause, "K" key wait.
  const std::string& consoleEvents() const { return consoleEvents_; }

  // Host.
  const HostFacts& Facts() const override;
  void WriteToConsole(std::string_view bytes) override;
  void WriteToStandardError(std::string_view bytes) override { standardError_ += bytes; }
  LineEnd ConsoleLineEnd() override { return consoleLineEnd_; }
  bool StandardOutputIsDisplay() override { return isDisplay_; }
  bool DisplayTakesUtf8() override { return displayTakesUtf8_; }
  int DisplayWidth() override { return width_; }
  bool StandardInputIsConsole() override { return stdinIsConsole_; }
  void DiscardTypedKeys() override;
  void WaitForKey() override;
  void Pause(int milliseconds) override;
  char CurrentDrive() override;
  std::optional<std::string> CurrentDirectory(char drive) override;
  OpenResult OpenForReading(const std::string& fullPath) override;
  OpenResult OpenStandardInput() override;
  OpenResult OpenEmptyInput() override;
  OpenResult OpenForWriting(const std::string& fullPath) override;
  OpenResult CreateNewFile(const std::string& fullPath) override;
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  TransferResult ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                          std::size_t capacity) override;
  Fault Flush(Handle handle) override;
  Fault Close(Handle handle) override;
  bool IsCharacterDevice(Handle handle) override;
  Fault SetRawMode(Handle handle) override;
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override;
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override;
  /// "C:\BBS\BBS.CTL" leads to "/C/BBS/BBS.CTL": the drive as the first
  /// directory, "/" between the components.
  std::string HostPathName(const std::string& fullPath) override;
  /// The memory host numbers its faults itself: each kind has one number,
  /// and the words a POSIX system has for the like refusal.
  std::string_view SystemErrorText(int systemError, std::span<char> buffer) override;

 private:
  struct Node {
    std::string bytes;
    bool isDevice = false;
    bool readOnly = false;
  };
  struct OpenHandle {
    std::uint64_t inode = 0;
    char drive = 'C';
    bool forWriting = false;
    std::size_t position = 0;
  };

  static std::string Normalise(const std::string& fullPath);
  DriveTable Drives() const;
  /// The own path a full path leads to through the drive map, below a
  /// missing directory too; the fault when it leads to a drive not ready.
  Fault Unmapped(const std::string& fullPath, std::string& ownPath) const;
  static std::string Parent(const std::string& normalised);
  /// The fault every file operation on the drive meets, or kNone.
  Fault DriveFault(char drive) const;
  Fault PathFault(const std::string& normalised) const;
  Node* NodeOf(std::uint64_t inode);
  /// Stores a new file or device under a fresh inode, which it returns.
  std::uint64_t NewNode(std::string bytes, bool isDevice);
  std::size_t DriveUsage(char drive) const;
  Handle NewHandle(const OpenHandle& open);
  OpenResult OpenExisting(const std::string& fullPath, bool forWriting);
  /// An output as opened: unlocked when the host has no locks and it is a
  /// file, not a device.
  OpenResult AsOutput(OpenResult opened);
  OpenResult CreateMissingFile(const std::string& fullPath);
  TransferResult ReadBytes(Handle handle, char* buffer, std::size_t capacity);
  TransferResult WriteBytes(Handle handle, const char* data, std::size_t size);
  /// The fault, or the result's, with the memory host's error number for
  /// its kind.
  static Fault Numbered(Fault fault);
  static OpenResult Numbered(OpenResult result);
  static TransferResult Numbered(TransferResult result);

  std::map<char, std::string> drives_;  // drive -> current directory
  std::map<char, std::string> mapped_;  // drive -> own directory, normalised
  char currentDrive_ = 'C';
  std::set<std::string> directories_;
  std::map<std::string, std::uint64_t> names_;  // normalised path -> inode
  std::map<std::uint64_t, Node> nodes_;         // inode -> file
  std::map<std::string, Fault> held_;
  std::map<char, Fault> driveFaults_;
  std::map<char, std::size_t> capacity_;
  std::map<Handle, OpenHandle> handles_;
  Handle nextHandle_ = 5;
  std::uint64_t nextInode_ = 1;
  std::vector<std::string> created_;
  bool withoutLocks_ = false;

  // Whether there is a current drive follows from the drive map when asked.
  mutable HostFacts facts_{"", DosVersion{5, 0}, kTextMemoryLimit};
  bool dataMemoryAvailable_ = true;
  LineEnd consoleLineEnd_ = kSystemConsoleLineEnd;
  bool isDisplay_ = false;
  int width_ = 80;
  bool displayTakesUtf8_ = false;
  bool stdinIsConsole_ = false;
  std::string standardInput_;
  std::string console_;
  std::string standardError_;
  std::string consoleEvents_;
  int keyWaits_ = 0;
  int keyDiscards_ = 0;
  int pauses_ = 0;
};

}  // namespace tagmix
