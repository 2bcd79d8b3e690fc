#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/line_end.h"
#include "base/run_error.h"
#include "host/file_host.h"
#include "textio/device_names.h"
#include "textio/failure_note.h"
#include "textio/input_file.h"
#include "textio/open_file.h"
#include "textio/output_file.h"

namespace tagmix {

/// A file that failed to close: its number in the table and the code of
/// the failure.
struct CloseFailure {
  int fileNumber = 0;
  ErrorCode code{};
  friend bool operator==(const CloseFailure&, const CloseFailure&) = default;
};

/// The file numbers 1 to 255, one numbering shared by readers and writers,
/// and the one owner of every open file: it opens them under their numbers by
/// the number and name rules, hands them out by number, and closes them.
/// A phase looks its file up once and holds it for its per-line calls.
class FileTable {
 public:
  static constexpr int kHighestNumber = 255;

  /// The table of a run on the host, whose readers and writers get blocks
  /// of the given sizes, and whose writers end their lines with `lineEnd`.
  explicit FileTable(FileHost& host, std::size_t readBlockSize = InputFile::kDefaultBlockSize,
                     std::size_t writeBlockSize = OutputFile::kDefaultBlockSize,
                     LineEnd lineEnd = OutputFile::kDefaultLineEnd);

  static bool IsValidNumber(int number) { return number >= 1 && number <= kHighestNumber; }
  /// Whether the number names an open file; false for one out of range.
  bool IsOpen(int number) const;
  /// The open file under the number; nullptr when it is free or out of range.
  OpenFile* Get(int number) const {
    if (!IsValidNumber(number)) return nullptr;
    OpenFile* file = files_[static_cast<std::size_t>(number)].get();
    return file != nullptr && file->isOpen() ? file : nullptr;
  }

  /// Opens the named file (or device) for reading under the number; it then
  /// stands at its first byte. Raises, in this order: 52 for an empty name;
  /// 64 or 68 from the name rules (a device-form name such as "CONS:" skips
  /// them); 52 for a number outside 1 to 255; 55 for a number in use; 68 for
  /// "PIPE:"; 7 without memory for the reader, its block or its names (at
  /// whichever step that happens, and always before the host is asked to
  /// open anything); the mapped code when the host refuses the open (76, 70,
  /// 75, 53, or a critical error's); 57 when a character device refuses raw
  /// mode. After a failure nothing is open under the number. A disk file
  /// opened here is protected: no output of this run may overwrite it, even
  /// after it is closed. The file returned is the table's; it may be held
  /// until its number is closed.
  InputFile& OpenInput(int number, const std::string& name);
  /// Opens the named file for writing under the number; it starts empty (an
  /// existing file is opened, not re-created, and cut off at once). Raises,
  /// in this order: 52 for an empty name; 64 or 68 from the name rules; 52
  /// for a number outside 1 to 255; 55 when the number is in use, when a
  /// file of the same full path is open, or when the path leads to a file
  /// that is open or was read in this run (the file system is not touched
  /// then); 7 without memory for the file, its block or its names; the
  /// mapped code when the host refuses the open, the create or the cut (76,
  /// 75, 70, 67, or a critical error's). After a failure nothing is open
  /// under the number. The file returned is the table's; it may be held until
  /// its number is closed or, once the file closed itself on a full disk,
  /// opened again.
  OutputFile& OpenOutput(int number, const std::string& name);
  /// The file open for reading under the number. Raises 52 for a number out
  /// of range or not open, 54 for one open for writing.
  InputFile& Input(int number) const;
  /// The file open for writing under the number. Raises 52 for a number out
  /// of range or not open (a writer that closed itself on a full disk
  /// included), 54 for one open for reading.
  OutputFile& Output(int number) const;

  /// Puts an opened file under a free, valid number (a file that closed
  /// itself there is dropped).
  void Put(int number, std::unique_ptr<OpenFile> file);
  /// Whether a file of that full path, or that identity, is open under any number.
  bool IsPathOpen(const std::string& fullPath) const;
  bool IsIdentityOpen(const FileIdentity& identity) const;

  /// Files that tagmix must never write, though they are no longer open (the
  /// area list it read). The output refuses them as if they were open.
  void Protect(const FileIdentity& identity);
  bool IsProtected(const FileIdentity& identity) const;

  /// The line end of every file this table opens for writing.
  LineEnd outputLineEnd() const { return lineEnd_; }

  /// Closes the file under the number, reader or writer, and frees it; a
  /// free number is ignored. Raises the code of a failed close; the number
  /// is free afterwards all the same.
  void Close(int number);
  /// Closes every open file in number order, up to the first that fails:
  /// that one's number is freed, the files after it stay open, and its
  /// number and code are returned (the file has noted its failure). Never
  /// raises.
  [[nodiscard]] std::optional<CloseFailure> CloseAll();
  /// Closes every open file in number order once the run's failure is
  /// reported, a writer writing out what it holds first, as CloseAll does;
  /// but a failed close stops nothing and is noted nowhere, so that the
  /// failure note still tells the failure reported. Every number is free
  /// afterwards. Never raises; takes no memory.
  void CloseAllQuietly();

  /// What is known of the failure of the run beyond its code: noted by the
  /// files and the opens as they fail, and by the phases (WithNoteOnFailure).
  FailureNote& failure() { return failure_; }
  const FailureNote& failure() const { return failure_; }

 private:
  /// The opens themselves, filling in the full path and the host path as
  /// they learn them; OpenInput and OpenOutput note a failure by those names.
  InputFile& OpenNotedInput(int number, const std::string& name, std::string& fullPath,
                            std::string& hostPath);
  OutputFile& OpenNotedOutput(int number, const std::string& name, std::string& fullPath,
                              std::string& hostPath);
  /// Puts in `fullPath` the full path of a name to be opened for reading
  /// under the number (empty for a device), then makes the checks that come
  /// before the host is asked to open it.
  void InputPath(int number, const std::string& name, const std::optional<Device>& device,
                 std::string& fullPath) const;
  /// Opens what the name leads to: the file of the full path, or what the
  /// device stands for (textio/device_names.h).
  OpenResult OpenReadable(const std::optional<Device>& device, const std::string& fullPath);
  /// Puts in `fullPath` and `hostPath` the full path of a name to be opened
  /// for writing under the number and the host path it leads to, then makes
  /// the checks that come before the file system is asked.
  void OutputPath(int number, const std::string& name, std::string& fullPath,
                  std::string& hostPath) const;
  /// Closes and frees the file under the number, if one is open there; the
  /// code of a failed close.
  std::optional<ErrorCode> CloseNumber(int number);

  FileHost& host_;
  std::size_t readBlockSize_;
  std::size_t writeBlockSize_;
  LineEnd lineEnd_;
  std::array<std::unique_ptr<OpenFile>, kHighestNumber + 1> files_;
  FailureNote failure_;
  std::vector<FileIdentity> protected_;
};

}  // namespace tagmix
