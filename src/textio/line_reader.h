#pragma once

#include <string>

#include "host/host.h"
#include "textio/file_table.h"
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
  static constexpr std::size_t kMaxLineLength = 32766;

  LineReader(Host& host, FileTable& files, TextSpace& textSpace,
             std::size_t blockSize = kDefaultBlockSize);

  /// Opens the named file (or device) for reading under the number.
  void Open(int number, const std::string& name);
  /// Reads the next line into `line`, without its terminator; raises 62 when
  /// no byte is left. `line`'s storage is reused.
  void ReadLine(int number, std::string& line);
  std::string ReadLine(int number);
  /// True when no further byte can be read; consumes nothing.
  bool AtEnd(int number);
  /// The identity of the file open under the number, if the host can tell.
  std::optional<FileIdentity> Identity(int number) const;
  void Close(int number);
  void CloseAllFiles();

 private:
  InputFile& Reader(int number);

  Host& host_;
  FileTable& files_;
  TextSpace& textSpace_;
  std::size_t blockSize_;
};

}  // namespace tagmix
