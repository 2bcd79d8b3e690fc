#pragma once

#include "host/host.h"
#include "textio/console.h"
#include "textio/file_table.h"
#include "textio/line_reader.h"
#include "textio/line_writer.h"
#include "textio/text_space.h"

namespace tagmix {

/// The text input and output of one run: the console, the file numbers, the
/// memory for text, and the reader and writer over them. Made once by the
/// run sequence from the host's console, its files and its text memory
/// limit, and handed to each phase.
struct TextIo {
  explicit TextIo(Host& runHost, std::size_t readBlockSize = LineReader::kDefaultBlockSize,
                  std::size_t writeBlockSize = LineWriter::kDefaultBlockSize)
      : host(runHost),
        console(runHost),
        textSpace(runHost.Facts().textMemoryLimit),
        reader(runHost, files, textSpace, readBlockSize),
        writer(runHost, files, console, writeBlockSize) {}

  /// The host's console verbs besides writing: the key prompt's wait.
  ConsoleHost& host;
  Console console;
  FileTable files;
  TextSpace textSpace;
  LineReader reader;
  LineWriter writer;
};

}  // namespace tagmix
