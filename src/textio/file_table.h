#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_host.h"

namespace tagmix {

class InputFile;
class OutputFile;

/// One open file under its number, a reader or a writer. Which one it is,
/// and whether it is still open, are plain fields: they are asked on every
/// line written or read.
class OpenFile {
 public:
  enum class Kind : std::uint8_t { kReader, kWriter };

  explicit OpenFile(Kind kind) : kind_(kind) {}
  virtual ~OpenFile() = default;
  /// The full path it was opened by (empty for a device name).
  virtual const std::string& fullPath() const = 0;
  /// The file it is, if the host can tell.
  virtual std::optional<FileIdentity> identity() const = 0;
  /// Writes out what a writer still holds and closes the handle. Raises a
  /// RunError on failure; the handle is closed whether or not it raises.
  virtual void Close() = 0;
  /// False once the file has closed itself after a failure (a writer on a
  /// full disk); its number then counts as free and nothing is written again.
  bool isOpen() const { return open_; }
  /// The reader or writer it is, or nullptr (defined with those classes).
  InputFile* AsInput();
  OutputFile* AsOutput();

 protected:
  void SetOpen(bool open) { open_ = open; }

 private:
  Kind kind_;
  bool open_ = false;
};

/// The file numbers 1 to 255, one numbering shared by readers and writers.
class FileTable {
 public:
  static constexpr int kHighestNumber = 255;

  static bool IsValidNumber(int number) { return number >= 1 && number <= kHighestNumber; }
  /// Whether the number names an open file; false for one out of range.
  bool IsOpen(int number) const;
  /// The open file under the number; nullptr when it is free or out of range.
  OpenFile* Get(int number) const {
    if (!IsValidNumber(number)) return nullptr;
    OpenFile* file = files_[static_cast<std::size_t>(number)].get();
    return file != nullptr && file->isOpen() ? file : nullptr;
  }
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

  /// Closes the file under the number and frees it; a free number is
  /// ignored. The number is free afterwards even when closing raises.
  void Close(int number);
  /// Closes every open file in number order. The first failure is raised at
  /// once and the files after it stay open.
  void CloseAll();

 private:
  std::array<std::unique_ptr<OpenFile>, kHighestNumber + 1> files_;
  std::vector<FileIdentity> protected_;
};

}  // namespace tagmix
