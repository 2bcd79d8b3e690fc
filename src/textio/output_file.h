#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_end.h"
#include "base/run_error.h"
#include "host/file_host.h"
#include "textio/open_file.h"

namespace tagmix {

/// One file open for writing: its handle, one block of held-back bytes and
/// the line end that every line written to it ends with.
/// Bytes are copied into the block as they come; the block is handed to the
/// host when the next byte finds it full, and what is left at Close. So a
/// write failure surfaces on a later write, or at Close.
///
/// The file table opens it and owns it; a phase holds it for its writes, as
/// it would hold a stream, and closes it through the table by its number.
class OutputFile : public OpenFile {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{64} * 1024;
  /// The board reads its control file in DOS text, on every system.
  static constexpr LineEnd kDefaultLineEnd = LineEnd::kCrLf;

  /// A file with its block and no handle yet, made before the file system
  /// is asked to open anything. Raises 7 when there is no memory for it.
  static std::unique_ptr<OutputFile> Make(FileHost& host, std::string fullPath,
                                          std::size_t blockSize, LineEnd lineEnd);
  /// Takes over an open handle; it is closed when the file is closed or
  /// destroyed. An `unlocked` file (its file system has no locks) may be
  /// written by another program at the same time: before each block is
  /// handed over the file must still end where this file's bytes end, and
  /// at the close it must read back as exactly the bytes written (their
  /// length and a running hash are kept). Where another program has written
  /// it, the file is closed at once, left as it is, and 70 is raised, or
  /// returned by Close, noted as another program's writing.
  void Attach(Handle handle, bool unlocked = false);
  /// Closes a handle still open without writing what is held; only Close
  /// writes, and reports its failures.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Appends the bytes exactly as given. When a full block is handed over
  /// and the host takes only part of it (a full disk), the file keeps what
  /// was taken, closes itself and raises 61; a byte written after that raises
  /// 52, as one under its number, which is free then, would. Any other
  /// refusal raises 70 for a sharing or lock violation, else 75 (or a
  /// critical error's code); the block's bytes are lost and the file stays
  /// open.
  void Write(std::string_view bytes) {
    if (bytes.size() <= blockSize_ - held_) {
      std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      return;
    }
    WriteSlowly(bytes.data(), bytes.size());
  }
  /// Write of the bytes and then the line end, with the same failures.
  void WriteLine(std::string_view bytes) {
    // The common line and its end fit the block at once: one check, one copy.
    const std::string_view end = LineEndBytes(lineEnd_);
    if (bytes.size() + end.size() <= blockSize_ - held_) {
      std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      std::memcpy(block_.get() + held_, end.data(), end.size());
      held_ += end.size();
      return;
    }
    Write(bytes);
    Write(end);
  }
  /// The line end of this file; lines put together elsewhere and written
  /// whole end with it too.
  LineEnd lineEnd() const { return lineEnd_; }
  /// Hands over what is held, has the host put it on the disk (Flush), reads
  /// an unlocked file back (Attach), then closes the handle. On any failure
  /// the handle is closed too, and the code is returned as Write would raise
  /// it (61 for lack of room, a critical error's code, 70 for another
  /// program's writing; a refused read back as a read's refusal is); a
  /// failed write comes before a failed flush, that before a failed read
  /// back, and that before a failed close.
  [[nodiscard]] std::optional<ErrorCode> Close() override;

  const std::string& fullPath() const override { return fullPath_; }
  std::optional<FileIdentity> identity() const override { return identity_; }

 private:
  OutputFile(FileHost& host, std::string fullPath, std::size_t blockSize, LineEnd lineEnd);

  void WriteSlowly(const char* data, std::size_t size);
  /// Gives the held bytes to the host and empties the block; the code of
  /// the failure, if any. On a full disk the handle is closed already.
  std::optional<ErrorCode> HandOver();
  /// Has the host put what it took on the disk; the code of a failure, if any.
  std::optional<ErrorCode> FlushToDisk();
  /// For an unlocked file: whether it still ends where the bytes the host
  /// took end; the code of a failure, if not or if it cannot be read.
  std::optional<ErrorCode> CheckEnd();
  /// For an unlocked file: whether it reads back as the bytes the host took.
  std::optional<ErrorCode> CheckReadBack();
  /// Another program has written the file: closed as it stands, and noted.
  ErrorCode WrittenMeanwhile();
  /// Closes the handle; the host's fault, if it refused.
  Fault CloseHandle();

  FileHost& host_;
  Handle handle_ = kNoHandle;
  std::string fullPath_;
  std::optional<FileIdentity> identity_;
  std::unique_ptr<char[]> block_;
  std::size_t blockSize_;
  std::size_t held_ = 0;
  bool unlocked_ = false;
  // What the host took, for an unlocked file: its length and its hash.
  std::uint64_t taken_ = 0;
  std::uint64_t takenHash_ = 0;
  LineEnd lineEnd_;
};

inline OutputFile* OpenFile::AsOutput() {
  return kind_ == Kind::kWriter ? static_cast<OutputFile*>(this) : nullptr;
}

}  // namespace tagmix
