#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_error.h"
#include "host/host.h"
#include "textio/failure_note.h"
#include "textio/fault_codes.h"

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
  /// The host's own path that the full path leads to, as a failure names
  /// it (empty for a device or none).
  const std::string& hostPath() const { return hostPath_; }
  /// The file as a failure names it: its full path, or the name of a device
  /// as it was given ("CONS:").
  std::string_view noteName() const {
    return fullPath().empty() ? std::string_view(deviceName_) : fullPath();
  }
  /// Where the file notes its failures, its host path, and for a device its
  /// name as given: given by the file table before the file is opened.
  void SetNote(FailureNote& note, std::string hostPath, std::string deviceName = {}) {
    note_ = &note;
    hostPath_ = std::move(hostPath);
    deviceName_ = std::move(deviceName);
  }
  /// From here the file notes nothing: the run's failure is already
  /// reported, and the note must keep telling that one.
  void StopNoting() { note_ = nullptr; }
  /// Notes the file and the step in its note, with the fault's error number
  /// and the line at fault (0 for none).
  void NoteFailure(FileStep step, Fault fault = Fault::kNone, long line = 0) const;
  /// Notes what a failure of the code means for this file (a constant text).
  void NoteWhat(ErrorCode code, std::string_view what) const {
    if (note_ != nullptr) note_->SetWhat(code, what);
  }
  /// Notes a refusal of the host at the step and gives its code.
  ErrorCode Refusal(FileStep step, FileOperation operation, Fault fault, bool onDevice) const {
    NoteFailure(step, fault);
    return CodeForFault(operation, fault, onDevice);
  }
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
  FailureNote* note_ = nullptr;
  std::string hostPath_;
  std::string deviceName_;
};

}  // namespace tagmix
