#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "host/host.h"

namespace tagmix {

class InputFile;
class OutputFile;

/// One open file under its number in the file table, a reader or a writer.
/// Which one it is, and whether it is still open, are plain fields: the table
/// asks them whenever a number is looked up.
class OpenFile {
 public:
  enum class Kind : std::uint8_t { kReader, kWriter };

  explicit OpenFile(Kind kind) : kind_(kind) {}
  virtual ~OpenFile() = default;
  /// The full path it was opened by (empty for a device name).
  virtual const std::string& fullPath() const = 0;
  /// The file it is, if the host can tell.
  virtual std::optional<FileIdentity> identity() const = 0;
  /// Writes out what a writer still holds and closes the handle; the code of
  /// the failure, if any. The handle is closed either way. Never raises: the
  /// file table raises the code, or reports it at the end of the run.
  [[nodiscard]] virtual std::optional<ErrorCode> Close() = 0;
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

}  // namespace tagmix
