#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/fault.h"

namespace tagmix {

/// A file handle of the host; only the host gives them meaning.
using Handle = int;
inline constexpr Handle kNoHandle = -1;

/// What an open or create call gave: a handle, or the fault that refused it.
struct OpenResult {
  Handle handle = kNoHandle;
  Fault fault = Fault::kNone;
  bool ok() const { return fault == Fault::kNone; }
};

/// What a read or write call moved. A read of 0 bytes without a fault is the
/// end of the input; a write that moved fewer bytes than asked without a
/// fault is a short write, which means the disk is full.
struct TransferResult {
  std::size_t count = 0;
  Fault fault = Fault::kNone;
};

/// Names one file whatever path leads to it (device and inode on POSIX).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// A DOS version number: major 2 and minor 10 is DOS 2.10.
struct DosVersion {
  int major = 0;
  int minor = 0;
};

/// Everything tagmix asks of the operating system, in DOS terms. The rest of
/// the program never calls the system itself. Paths given to the host are
/// full DOS paths as the name rules build them: a drive letter, ":", and
/// components separated by "\" ("C:\BBS\AREAS.BBS"). Calls that can be
/// refused return the Fault; none throws.
class Host {
 public:
  virtual ~Host() = default;

  // The process.

  /// The text that followed the program's name on the command line, as the
  /// host has it (on POSIX: the arguments joined with one blank each).
  virtual std::string CommandTail() = 0;
  /// The DOS version the host offers.
  virtual DosVersion SystemVersion() = 0;
  /// Whether the memory for the program's data can be had (start-up check).
  virtual bool DataMemoryAvailable() = 0;
  /// Bytes available for text: stored lines, words and table entries.
  virtual std::size_t TextMemoryLimit() = 0;

  // The console. Output is never held back; a write that fails is ignored.

  virtual void WriteConsole(std::string_view bytes) = 0;
  /// Whether standard output is the display (true) or redirected (false).
  virtual bool StandardOutputIsDisplay() = 0;
  /// Text columns of the display; 80 where the host has none.
  virtual int DisplayWidth() = 0;
  /// Whether standard input is the console (not redirected).
  virtual bool StandardInputIsConsole() = 0;
  /// Throws away keys typed ahead on the console.
  virtual void DiscardTypedKeys() = 0;
  /// Waits for one key press from the console, without echo.
  virtual void WaitForKey() = 0;
  /// Waits for about that many milliseconds.
  virtual void Pause(int milliseconds) = 0;

  // Drives and directories.

  /// The current drive letter, a capital.
  virtual char CurrentDrive() = 0;
  /// The current directory of a drive, from its root: "\" or "\BBS\MAIL";
  /// none when the host has no such drive.
  virtual std::optional<std::string> CurrentDirectory(char drive) = 0;

  // Files.

  /// Opens an existing file for reading only, with no sharing mode.
  virtual OpenResult OpenForReading(const std::string& fullPath) = 0;
  /// Opens a device by its DOS device name ("KYBD", "CONS", "SCRN", "COM1",
  /// "COM2", "LPT1", "LPT2", "LPT3") for reading.
  virtual OpenResult OpenDevice(std::string_view deviceName) = 0;
  /// Opens an existing file for writing without re-creating it; its
  /// attributes stay. kFileNotFound when there is none.
  virtual OpenResult OpenForWriting(const std::string& fullPath) = 0;
  /// Creates a new file with normal attributes and opens it for writing.
  virtual OpenResult CreateFile(const std::string& fullPath) = 0;
  /// Cuts an open file off at its start.
  virtual Fault Truncate(Handle handle) = 0;
  virtual TransferResult Read(Handle handle, char* buffer, std::size_t capacity) = 0;
  virtual TransferResult Write(Handle handle, const char* data, std::size_t size) = 0;
  /// Closes the handle; it is free afterwards even when a fault is returned.
  virtual Fault Close(Handle handle) = 0;
  /// Whether the handle is a character device rather than a disk file.
  virtual bool IsCharacterDevice(Handle handle) = 0;
  /// Passes a device's bytes through unprocessed.
  virtual Fault SetRawMode(Handle handle) = 0;
  /// The file an open handle refers to.
  virtual std::optional<FileIdentity> IdentifyHandle(Handle handle) = 0;
  /// The file a path leads to, if it exists; follows links.
  virtual std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) = 0;
};

}  // namespace tagmix
