#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "host/console_host.h"
#include "textio/pending_bytes.h"

namespace tagmix {

/// The console side of the line model: items written one after another with
/// nothing between them, the host's console line end, the console column and
/// the one width rule. Whether standard output is the display, its width, its
/// character set and the line end are read from the host once, when the
/// console is made.
/// Output is not held back, and never fails: the host ignores a write that
/// does not go through. It takes no memory from the heap either, so that the
/// report of a failure for lack of memory is written like any other line,
/// and keeps its pending bytes out of its own frame, in one buffer mapped
/// with the program that every console of the one thread shares (each has
/// handed its bytes over before a call returns), so that a run under a small
/// stack limit needs little stack.
///
/// On the display no byte of an item reaches the terminal as a control: tab,
/// CR and LF keep their rules, and every other byte shows by the display's
/// rule (see shown_byte.h). A redirected output gets every byte unchanged.
class Console {
 public:
  explicit Console(ConsoleHost& host);

  /// Writes one item; the line stays open. If the column is not 0 and the
  /// item is longer than the width minus the column, a line end comes first.
  void WriteItem(std::string_view text);
  /// Writes one item, then a line end.
  void WriteLine(std::string_view text);
  /// Writes the items one after another, each under the width rule, then a
  /// line end: the same bytes as WriteItem for each item and WriteLine(""),
  /// handed to the host in one write when they fit kPendingBytes.
  void WriteLine(std::initializer_list<std::string_view> items);

  /// The column of the console's current line: 0 after a line end. On the
  /// display a line that has reached the last column keeps the column at the
  /// width until the next character goes to the next row.
  int column() const { return column_; }
  bool isDisplay() const { return isDisplay_; }

  /// The bytes put together before they go to the host in one write. It
  /// holds the longest line the program prints (a report naming a tag of
  /// 32,766 bytes, three bytes a glyph on the display, and two names), so
  /// every line reaches the host in one write; a longer item or line would go
  /// in several, each as soon as the buffer is full.
  static constexpr std::size_t kPendingBytes = std::size_t{128} * 1024;

 private:
  /// Appends the bytes of one item, width rule first, and moves the column.
  void AppendItem(std::string_view text);
  void AppendLineEnd();
  void AppendTab();
  /// A VT or FF byte on a redirected output: the column goes back to 0.
  void AppendRowFeed(char c);
  /// A byte the display must not get raw: what stands in for it, one column.
  void AppendShown(char c);
  /// One column's worth of bytes.
  void AppendCharacter(std::string_view shown);

  std::string_view lineEnd_;
  bool isDisplay_;
  bool displayTakesUtf8_;
  int width_;
  int column_ = 0;
  PendingBytes pending_;
};

}  // namespace tagmix
