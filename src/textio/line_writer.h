#pragma once

#include <string>
#include <string_view>

#include "host/host.h"
#include "textio/console.h"
#include "textio/file_table.h"

namespace tagmix {

/// The target number of the console; files are 1 to 255.
inline constexpr int kConsoleTarget = 0;

/// Writes items and line ends to the console or to a file open for writing.
/// Items join with nothing between them; each target has its own open line.
/// File output is held back in blocks and handed to the host when the next
/// byte finds a block full, and at Close.
class LineWriter {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  LineWriter(Host& host, FileTable& files, Console& console,
             std::size_t blockSize = kDefaultBlockSize);

  /// Opens the named file for writing under the number; it starts empty.
  void OpenOutputFile(int number, const std::string& name);
  void WriteItem(int target, std::string_view text);
  void WriteLine(int target, std::string_view text);

 private:
  OutputFile& Writer(int number);

  Host& host_;
  FileTable& files_;
  Console& console_;
  std::size_t blockSize_;
};

}  // namespace tagmix
