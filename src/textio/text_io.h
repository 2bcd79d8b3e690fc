#pragma once

#include <cstddef>

#include "base/line_end.h"
#include "host/host.h"
#include "textio/console.h"
#include "textio/file_table.h"
#include "textio/input_file.h"
#include "textio/output_file.h"
#include "textio/text_space.h"

namespace tagmix {

/// The text input and output of one run: the console, the memory for text,
/// and the file table, which opens, owns and closes the files under their
/// numbers. Made once by the run sequence and handed to each phase; a phase
/// holds the files it opened for its per-line calls.
struct TextIo {
  explicit TextIo(Host& runHost, std::size_t readBlockSize = InputFile::kDefaultBlockSize,
                  std::size_t writeBlockSize = OutputFile::kDefaultBlockSize,
                  LineEnd fileLineEnd = OutputFile::kDefaultLineEnd)
      : host(runHost),
        console(runHost),
        textSpace(runHost.Facts().textMemoryLimit),
        files(runHost, readBlockSize, writeBlockSize, fileLineEnd) {}

  /// The host's console verbs besides writing: the key prompt's wait.
  ConsoleHost& host;
  Console console;
  TextSpace textSpace;
  FileTable files;
};

}  // namespace tagmix
