#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/fault.h"

namespace tagmix {

/// A file handle of the host; only the host gives them meaning.
using Handle = int;
inline constexpr Handle kNoHandle = -1;

/// What an open or create call gave: a handle, or the fault that refused it.
struct [[nodiscard]] OpenResult {
  Handle handle = kNoHandle;
  Fault fault = Fault::kNone;
  /// A file open for writing that could not be locked, its file system
  /// having no locks (NFS without its lock daemon): another program may
  /// write it at the same time, and only reading it back can tell.
  bool unlocked = false;
  bool ok() const { return fault == Fault::kNone; }
};

/// An open that opened nothing, for that fault.
inline OpenResult Refused(Fault fault) { return OpenResult{kNoHandle, fault}; }

/// What a read or write call moved. A read of 0 bytes without a fault is the
/// end of the input; a write that moved fewer bytes than asked without a
/// fault is a short write, which means the disk is full.
struct [[nodiscard]] TransferResult {
  std::size_t count = 0;
  Fault fault = Fault::kNone;
};

/// Names one file whatever path leads to it (device and inode on POSIX).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The drives, files and devices of the host, in DOS terms. Paths given to
/// it are full DOS paths as the name rules build them: a drive letter, ":",
/// and components separated by "\" ("C:\BBS\AREAS.BBS"). Calls that can be
/// refused return the Fault; none throws, except that a call that runs out
/// of memory raises RunError 7 ("Out of memory") through WithMemory
/// (base/out_of_memory.h), with no handle left open by it.
class FileHost {
 public:
  virtual ~FileHost() = default;

  // Drives and directories.

  /// The current drive letter, a capital.
  virtual char CurrentDrive() = 0;
  /// The current directory of a drive, from its root: "\" or "\BBS\MAIL";
  /// none when the host has no such drive.
  virtual std::optional<std::string> CurrentDirectory(char drive) = 0;

  // Files.

  /// Opens an existing file for reading only, with no sharing mode.
  virtual OpenResult OpenForReading(const std::string& fullPath) = 0;
  /// Opens standard input for reading under a handle of its own: closing it
  /// leaves standard input open.
  virtual OpenResult OpenStandardInput() = 0;
  /// Opens an input that ends at once: a character device whose every read
  /// gives no byte. No real device is opened.
  virtual OpenResult OpenEmptyInput() = 0;
  /// Opens an existing file for writing without re-creating it; its
  /// attributes stay. kFileNotFound when there is none.
  virtual OpenResult OpenForWriting(const std::string& fullPath) = 0;
  /// Creates a file that is not there yet, with normal attributes, and opens
  /// it for writing. An entry of that name already there is refused, except a
  /// file that another program created since OpenForWriting found it
  /// missing: that one is opened as OpenForWriting would, and cut off.
  virtual OpenResult CreateNewFile(const std::string& fullPath) = 0;
  /// Cuts an open file off at its start.
  virtual Fault Truncate(Handle handle) = 0;
  virtual TransferResult Read(Handle handle, char* buffer, std::size_t capacity) = 0;
  virtual TransferResult Write(Handle handle, const char* data, std::size_t size) = 0;
  /// Reads what the file open for writing under the handle holds now, from
  /// `offset`, as another program would find it: 0 bytes past its end. For
  /// a file opened without a lock (OpenResult::unlocked); a host that locks
  /// every output refuses it.
  virtual TransferResult ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                                  std::size_t capacity) = 0;
  /// Puts what was written to the handle on the disk itself, past the
  /// system's caches, so that a power cut after a normal end keeps it; for a
  /// file that CreateNewFile made, its directory entry too. A character
  /// device has nothing to put there. The fault is what a write would meet
  /// (kDiskFull for lack of room, a critical error for the device's).
  virtual Fault Flush(Handle handle) = 0;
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

  // What a failure names.

  /// The host's own path that a full DOS path leads to, as the system would
  /// show it ("/srv/bbs/BBS.CTL"); empty when it leads to none. Takes memory
  /// as a path does, so it is asked when a file is opened, not when it fails.
  virtual std::string HostPathName(const std::string& fullPath) = 0;
  /// The system's own words for one of its error numbers (a Fault's
  /// systemError), as UTF-8, put in `buffer` and cut to fit; empty for 0 or a number
  /// the system has no words for. Takes no memory.
  virtual std::string_view SystemErrorText(int systemError, std::span<char> buffer) = 0;
};

}  // namespace tagmix
