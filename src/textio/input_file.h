#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_end.h"
#include "host/file_host.h"
#include "textio/line_stops.h"
#include "textio/open_file.h"
#include "textio/text_space.h"

namespace tagmix {

struct StopSearch;

/// One file open for reading: its handle, a block of bytes read ahead, and
/// the line rules: a line ends at CR LF, at a CR alone or at an LF alone, so
/// that DOS and Unix files read alike and a line never holds a CR or an LF;
/// NUL is dropped, and a line has at most 32,766 bytes. A disk file is read
/// in blocks and ends at its first Ctrl-Z; a character device is read one
/// byte per request and ends only when it delivers nothing. The byte at the
/// front of the block is the one read ahead (after a CR, or by AtEnd) and
/// delivered next.
///
/// The file table opens it and owns it; a phase holds it for its reads, as
/// it would hold a stream, and closes it through the table by its number.
class InputFile : public OpenFile {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{64} * 1024;
  static constexpr std::size_t kMaxLineLength = 32766;

  /// A file with its block and no handle yet, made before the file system
  /// is asked to open anything. Raises 7 when there is no memory for it.
  static std::unique_ptr<InputFile> Make(FileHost& host, std::string fullPath,
                                         std::size_t blockSize);
  /// Takes over an open handle; it is closed when the file is closed or
  /// destroyed.
  void Attach(Handle handle);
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
  std::string_view ReadLineView(const TextSpace& textSpace) {
    if (std::optional<std::string_view> line = PlainLine();
        line && line->size() <= kMaxLineLength) {
      CheckRoom(textSpace, line->size(), lines_ + 1);
      position_ += line->size() + 2;
      ++lines_;
      return *line;
    }
    return ReadLineViewSlowly(textSpace);
  }
  /// Takes the lines at the front of the block for as long as `isOrdinary`
  /// holds for them and each stands there as it would be written back to a
  /// file whose lines end in `written`: its bytes, then that line end, with
  /// no byte the line rules change, and no longer than a line may be nor than
  /// the text memory would take. Returns them as one view, each line with its
  /// line end, valid until the next read, AtEnd or Close of this file; the
  /// first line that is not taken is read next. Reads nothing from the host
  /// and raises nothing, so taking lines here and writing the view at once
  /// is the same as reading each with ReadLineView and writing it with the
  /// line end `written`.
  template <typename IsOrdinary>
  std::string_view TakeOrdinaryLines(const TextSpace& textSpace, LineEnd written,
                                     IsOrdinary isOrdinary);
  /// True exactly when the next ReadLine would raise 62; consumes nothing but
  /// may read a block, and raises as ReadLine does for a refused read.
  bool AtEnd() { return !Peek(); }

  bool isDevice() const { return isDevice_; }
  /// The number of the line read last, or being read: 0 before the first.
  long lineNumber() const { return lines_; }
  const std::string& fullPath() const override { return fullPath_; }
  std::optional<FileIdentity> identity() const override { return identity_; }
  /// Closes the handle; the mapped code when the host refuses.
  [[nodiscard]] std::optional<ErrorCode> Close() override;

 private:
  InputFile(FileHost& host, std::string fullPath, std::size_t blockSize);

  /// Zero bytes before the block, so that the byte before its first can be
  /// read.
  static constexpr std::size_t kBlockFront = 16;

  std::string_view ReadLineViewSlowly(const TextSpace& textSpace);
  /// Notes where the file ended and raises 62.
  [[noreturn]] void RaisePastEnd() const;
  /// Raises 14, noting the line, when the text memory has no room for `size`
  /// bytes of it.
  void CheckRoom(const TextSpace& textSpace, std::size_t size, long line) const {
    if (size > textSpace.room()) RaiseNoRoom(textSpace, size, line);
  }
  [[noreturn]] void RaiseNoRoom(const TextSpace& textSpace, std::size_t size, long line) const;
  /// Whether a byte can be delivered; it is then block_[position_].
  bool Peek();
  /// Marks in `stops_` each byte of the block that ends an ordinary run (see
  /// MarkLineEnds), and the end of the block.
  void MarkStops();
  /// The first stop at or after `from`.
  std::size_t NextStop(std::size_t from) const {
    std::size_t word = from / 64;
    std::uint64_t bits = stops_[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) bits = stops_[++word];
    return 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
  }
  /// The line at the front of the block when it lies whole in it and ends in
  /// CR LF with no other stop before; none otherwise.
  std::optional<std::string_view> PlainLine() const {
    if (!marked_) return std::nullopt;
    const std::size_t stop = NextStop(position_);
    if (stop + 1 >= filled_ || block_[stop] != kReturn || block_[stop + 1] != kLineFeed) {
      return std::nullopt;
    }
    return std::string_view(block_ + position_, stop - position_);
  }
  /// Where the line that ends at the stop `stop` is followed by the next,
  /// when the stop and the byte after it are the line end `written` whole
  /// within the block; 0 when they are not.
  static std::size_t AfterLineEnd(const char* block, std::size_t stop, std::size_t filled,
                                  LineEnd written) {
    if (written == LineEnd::kLf) {
      // A marked LF follows no CR: it is a line end of its own.
      return stop < filled && block[stop] == kLineFeed ? stop + 1 : 0;
    }
    const bool crLf = stop + 1 < filled && block[stop] == kReturn && block[stop + 1] == kLineFeed;
    return crLf ? stop + 2 : 0;
  }
  /// The first stop byte of this file (a disk file's or a device's) in
  /// [from, end), or end.
  const char* FindStopByte(const char* from, const char* end) const;
  bool Refill();
  void MarkEnded();
  void Append(std::string& line, const char* bytes, std::size_t count,
              const TextSpace& textSpace) const;

  FileHost& host_;
  Handle handle_ = kNoHandle;
  std::string fullPath_;
  std::optional<FileIdentity> identity_;
  /// The block, kBlockFront bytes in; the bytes before it stay zero.
  std::unique_ptr<char[]> storage_;
  char* block_;
  /// One bit per byte of the block, and one for its end; valid while
  /// `marked_` is set, which is only ever on a disk file.
  std::unique_ptr<std::uint64_t[]> stops_;
  bool marked_ = false;
  std::size_t blockSize_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool isDevice_ = false;
  bool ended_ = false;
  long lines_ = 0;
  /// The search for this file's stop bytes, a disk file's or a device's.
  const StopSearch* search_;
#if defined(__SSE2__)
  /// Whether the search goes eight bytes a step in a word even though the
  /// 16-byte compares are there (MarkComparesInUse, taken once a block); a
  /// build without them has that search alone.
  bool byWords_ = false;
#endif
  std::string lineBuffer_;
};

/// Raises RunError 5 ("Illegal function call") for a line too long: one of
/// more than InputFile::kMaxLineLength bytes, read, or about to be written
/// to a file that is read back as the next run's input.
[[noreturn]] void RaiseLineTooLong();

// The stops are walked with the word of bits in hand: a line that ends in CR
// LF leaves no stop between its CR and the next line, nor does one that ends
// in an LF alone, so clearing the bit of the line's stop gives the next
// line's end.
template <typename IsOrdinary>
std::string_view InputFile::TakeOrdinaryLines(const TextSpace& textSpace, LineEnd written,
                                              IsOrdinary isOrdinary) {
  const std::size_t start = position_;
  // Empty, but at the position, as a run that stops at once would be.
  // NOLINTNEXTLINE(bugprone-string-constructor)
  if (!marked_) return {block_ + start, 0};
  const std::size_t longest = std::min(kMaxLineLength, textSpace.room());
  const char* const block = block_;
  const std::size_t filled = filled_;
  std::size_t position = start;
  long lines = lines_;
  std::size_t word = position / 64;
  std::uint64_t bits = stops_[word] & (~std::uint64_t{0} << (position % 64));
  for (;;) {
    while (bits == 0) bits = stops_[++word];
    const std::size_t stop = 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
    const std::size_t next = AfterLineEnd(block, stop, filled, written);
    if (next == 0) break;
    const std::string_view line(block + position, stop - position);
    if (line.size() > longest || !isOrdinary(line)) break;
    position = next;
    ++lines;
    bits &= bits - 1;
  }
  position_ = position;
  lines_ = lines;
  return {block + start, position - start};
}

inline InputFile* OpenFile::AsInput() {
  return kind_ == Kind::kReader ? static_cast<InputFile*>(this) : nullptr;
}

}  // namespace tagmix
