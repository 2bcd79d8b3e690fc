#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "host/console_host.h"
#include "textio/pending_bytes.h"

namespace tagmix {

/// One line to standard error, put together in a fixed buffer and handed to
/// the host when the buffer is full and at the end: it takes no memory, so
/// the line of a failure for lack of memory is written like any other. The
/// program's own text goes as it is; a name goes by the display's rule (see
/// shown_byte.h), so that no byte of it reaches a terminal as a control.
class StandardErrorLine {
 public:
  /// The line ends as the console's lines do.
  explicit StandardErrorLine(ConsoleHost& host);
  StandardErrorLine(const StandardErrorLine&) = delete;
  StandardErrorLine& operator=(const StandardErrorLine&) = delete;

  /// The program's own text.
  StandardErrorLine& Text(std::string_view text);
  /// A name or a text from outside the program, by the display's rules.
  StandardErrorLine& Shown(std::string_view text);
  /// A text of the host's own (a host path, the system's words for an
  /// error), in UTF-8: a character of it shows as itself where the display
  /// takes UTF-8, else as kPlainMark; a control character or a byte that is
  /// no part of a UTF-8 character shows as kPlainMark, so nothing reaches a
  /// terminal as a control.
  StandardErrorLine& HostText(std::string_view text);
  /// A whole number in decimal digits.
  StandardErrorLine& Number(long number);
  /// Ends the line and hands what is left to the host.
  void End();

 private:
  /// Whether the display takes UTF-8, asked of the host the first time a
  /// byte needs it: most lines have none.
  bool TakesUtf8();

  ConsoleHost& host_;
  std::string_view lineEnd_;
  std::optional<bool> takesUtf8_;
  std::array<char, 1024> storage_;
  PendingBytes pending_{host_, ConsoleStream::kStandardError, storage_};
};

}  // namespace tagmix
