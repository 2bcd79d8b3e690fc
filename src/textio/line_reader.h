#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/file_host.h"
#include "textio/file_table.h"
#include "textio/input_file.h"
#include "textio/text_space.h"

namespace tagmix {

/// Reads text files line by line under file numbers, by the DOS line rules:
/// a line ends at a CR (an LF after it is consumed), LF and LF-led CR are
/// ordinary bytes, NUL is dropped, Ctrl-Z ends a disk file, and a line has
/// at most 32,766 bytes. Disk files are read in blocks. Every failure raises a
/// RunError.
class LineReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  static constexpr std::size_t kMaxLineLength = InputFile::kMaxLineLength;

  LineReader(FileHost& host, FileTable& files, TextSpace& textSpace,
             std::size_t blockSize = kDefaultBlockSize);

  /// Opens the named file (or device) for reading under the number; the
  /// reader then stands at its first byte. Raises, in this order: 52 for an
  /// empty name; 64 or 68 from the name rules (a device-form name such as
  /// "CONS:" skips them); 52 for a number outside 1 to 255; 55 for a number
  /// in use; 68 for "PIPE:"; the mapped code when the host refuses the open
  /// (76, 70, 75, 53, or a critical error's); 7 without memory for the
  /// reader; 57 when a character device refuses raw mode. After a failure
  /// nothing is open under the number. A disk file opened here is protected:
  /// no output of this run may overwrite it, even after it is closed.
  void Open(int number, const std::string& name);
  /// Reads the next line into `line`, without its terminator; `line`'s
  /// storage is reused. Raises 62 when no byte is left, 5 when the line grows
  /// past 32,766 bytes, 14 when the text memory would not hold it, 52 for a
  /// number that is not open, 54 for one open for writing, and the mapped
  /// code (75 or 70 on a disk, 57 on a device, or a critical error's) when
  /// the host refuses a read.
  void ReadLine(int number, std::string& line);
  std::string ReadLine(int number);
  /// The next line as a view, valid until the next ReadLine, AtEnd or Close
  /// of the number: the copy-free form for lines that are only looked at and
  /// passed on.
  std::string_view ReadLineView(int number);
  /// True exactly when the next ReadLine would raise 62; consumes nothing but
  /// may read ahead. Raises as ReadLine does for a bad number or a refused read.
  bool AtEnd(int number);
  /// Closes the file (reader or writer) and frees the number; a free number
  /// is ignored. The number is free even when closing raises.
  void Close(int number);
  /// Closes every open file in number order; the first failure is raised at
  /// once and the files after it stay open.
  void CloseAllFiles();

 private:
  /// The full path of a name to be opened for reading under the number
  /// (empty for a device), after the checks that come before the host is
  /// asked to open it.
  std::string InputPath(int number, const std::string& name,
                        const std::optional<std::string>& device);
  InputFile& Reader(int number);

  FileHost& host_;
  FileTable& files_;
  TextSpace& textSpace_;
  std::size_t blockSize_;
};

}  // namespace tagmix
