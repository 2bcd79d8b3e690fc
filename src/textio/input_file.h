#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_host.h"
#include "textio/open_file.h"
#include "textio/text_space.h"

namespace tagmix {

/// One file open for reading: its handle, a block of bytes read ahead, and
/// the line rules: a line ends at CR LF, at a CR alone or at an LF alone, so
/// that DOS and Unix files read alike and a line never holds a CR or an LF;
/// NUL is dropped, and a line has at most 32,766 bytes. A disk file is read in blocks and ends at
/// its first Ctrl-Z; a character device is read one byte per request and ends only when it delivers
/// nothing. The byte at the front of the block is the one read ahead (after a CR, or by AtEnd) and
/// delivered next.
///
/// The file table opens it and owns it; a phase holds it for its reads, as
/// it would hold a stream, and closes it through the table by its number.
class InputFile : public OpenFile {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  static constexpr std::size_t kMaxLineLength = 32766;

  /// Takes over an open handle; it is closed when the file is closed or
  /// destroyed. None when there is no memory for the file's block.
  static std::unique_ptr<InputFile> Make(FileHost& host, Handle handle, std::string fullPath,
                                         std::size_t blockSize);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Asks the host whether the handle is a character device and, if it is,
  /// switches it to raw mode. Raises 57 when raw mode is refused.
  void DetectDevice();

  /// Reads the next line into `line` without its terminator; `line`'s
  /// storage is reused. Raises 62 when no byte is left, 5 when the line grows
  /// past 32,766 bytes, 14 when the text memory would not hold it, and the
  /// mapped code (75 or 70 on a disk, 57 on a device, or a critical error's)
  /// when the host refuses a read.
  void ReadLine(std::string& line, const TextSpace& textSpace);
  /// The same line as a view, valid until the next read, AtEnd or Close of
  /// this file: the copy-free form for lines that are only looked at and
  /// passed on. A line that lies whole in the block is not copied.
  std::string_view ReadLineView(const TextSpace& textSpace);
  /// True exactly when the next ReadLine would raise 62; consumes nothing but
  /// may read a block, and raises as ReadLine does for a refused read.
  bool AtEnd() { return !Peek(); }

  bool isDevice() const { return isDevice_; }
  const std::string& fullPath() const override { return fullPath_; }
  std::optional<FileIdentity> identity() const override { return identity_; }
  /// Closes the handle; raises the mapped code when the host refuses.
  void Close() override;

 private:
  InputFile(FileHost& host, Handle handle, std::string fullPath, std::unique_ptr<char[]> block,
            std::size_t blockSize);

  /// Whether a byte can be delivered; it is then block_[position_].
  bool Peek();
  /// The first byte in [from, end) that the line rules must look at, or end.
  const char* FindSpecial(const char* from, const char* end) const;
  bool Refill();
  void MarkEnded();
  void Append(std::string& line, const char* bytes, std::size_t count,
              const TextSpace& textSpace) const;

  FileHost& host_;
  Handle handle_;
  std::string fullPath_;
  std::optional<FileIdentity> identity_;
  std::unique_ptr<char[]> block_;
  std::size_t blockSize_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool isDevice_ = false;
  bool ended_ = false;
  const bool* special_;
  std::string lineBuffer_;
};

inline InputFile* OpenFile::AsInput() {
  return kind_ == Kind::kReader ? static_cast<InputFile*>(this) : nullptr;
}

}  // namespace tagmix
