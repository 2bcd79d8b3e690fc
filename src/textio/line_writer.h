#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "host/file_host.h"
#include "textio/console.h"
#include "textio/file_table.h"

namespace tagmix {

/// The target number of the console; files are 1 to 255.
inline constexpr int kConsoleTarget = 0;

/// The line end WriteLine writes, to a file and to the console alike.
inline constexpr std::string_view kLineEnd = "\r\n";

/// Writes items and line ends to the console or to a file open for writing.
/// Items join with nothing between them; each target has its own open line.
/// File output is held back in blocks and handed to the host when the next
/// byte finds a block full, and at Close.
class LineWriter {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  LineWriter(FileHost& host, FileTable& files, Console& console,
             std::size_t blockSize = kDefaultBlockSize);

  /// Opens the named file for writing under the number; it starts empty (an
  /// existing file is opened, not re-created, and cut off at once). Raises,
  /// in this order: 52 for an empty name; 64 or 68 from the name rules; 52
  /// for a number outside 1 to 255; 55 when the number is in use, when a
  /// file of the same full path is open, or when the path leads to a file
  /// that is open or was read in this run (the file system is not touched
  /// then); 7 without memory for the file; the mapped code when the host
  /// refuses the open, the create or the cut (76, 75, 70, 67, or a critical
  /// error's). After a failure nothing is open under the number.
  void OpenOutputFile(int number, const std::string& name);
  /// Appends the text to the target's open line: the console (target 0), or
  /// the file's bytes exactly as given. Raises 52 for a file number out of
  /// range or not open, 54 for one open for reading, and the write failures
  /// of OutputFile::Write (61 on a full disk, after which the file is closed
  /// and its number free; 70 or 75, after which it stays open).
  void WriteItem(int target, std::string_view text);
  /// WriteItem, then the line end: CR LF on a file.
  void WriteLine(int target, std::string_view text);
  /// The items one after another, then a line end. A console line made of
  /// several items (a report) reaches the host in one write.
  void WriteLine(int target, std::initializer_list<std::string_view> items);

 private:
  /// The full path of a name to be opened for writing under the number,
  /// after the checks that come before the file system is asked.
  std::string OutputPath(int number, const std::string& name);
  OutputFile& Writer(int number);

  FileHost& host_;
  FileTable& files_;
  Console& console_;
  std::size_t blockSize_;
};

}  // namespace tagmix
