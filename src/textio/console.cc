#include "textio/console.h"

#include <array>

#include "textio/shown_byte.h"

namespace tagmix {

namespace {

constexpr int kFallbackWidth = 80;
constexpr int kTabStop = 8;
constexpr char kVerticalTab = '\v';
constexpr char kFormFeed = '\f';

// The consoles' pending bytes; see Console.
std::array<char, Console::kPendingBytes> pendingBytes;

int UsableWidth(int reported) { return reported > 0 ? reported : kFallbackWidth; }

int NextTabStop(int column) { return (column / kTabStop + 1) * kTabStop; }

// The bytes at the front of `text` that a redirected output copies and
// counts one column each: all but the line, tab and row controls.
std::size_t CopiedRunLength(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size()) {
    const char c = text[length];
    if (c == '\r' || c == '\n' || c == '\t' || c == kVerticalTab || c == kFormFeed) break;
    ++length;
  }
  return length;
}

}  // namespace

Console::Console(ConsoleHost& host)
    : lineEnd_(LineEndBytes(host.ConsoleLineEnd())),
      isDisplay_(host.StandardOutputIsDisplay()),
      displayTakesUtf8_(isDisplay_ && host.DisplayTakesUtf8()),
      width_(UsableWidth(host.DisplayWidth())),
      pending_(host, ConsoleStream::kStandardOutput, pendingBytes) {}

void Console::WriteItem(std::string_view text) {
  AppendItem(text);
  // The item goes to the host as it is written: nothing is held back, and
  // the host sees one write per item rather than one per byte.
  pending_.Flush();
}

void Console::WriteLine(std::string_view text) { WriteLine({text}); }

void Console::WriteLine(std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) AppendItem(item);
  AppendLineEnd();
  pending_.Flush();
}

void Console::AppendItem(std::string_view text) {
  // Past the width (a long item on a redirected output) the room is negative,
  // so even an empty item moves to a new line.
  long long room = static_cast<long long>(width_) - column_;
  if (column_ != 0 && static_cast<long long>(text.size()) > room) AppendLineEnd();
  while (!text.empty()) {
    // A redirected output takes most bytes as they are, one column each.
    if (const std::size_t run = isDisplay_ ? 0 : CopiedRunLength(text); run != 0) {
      pending_.PutEach(text.substr(0, run));
      column_ += static_cast<int>(run);
      text.remove_prefix(run);
      continue;
    }
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '\r' || c == '\n') {
      AppendLineEnd();
    } else if (c == '\t') {
      AppendTab();
    } else if (isDisplay_ && !ShowsAsItself(c)) {
      AppendShown(c);
    } else if (c == kVerticalTab || c == kFormFeed) {
      AppendRowFeed(c);
    } else {
      AppendCharacter({&c, 1});
    }
  }
}

void Console::AppendLineEnd() {
  pending_.Put(lineEnd_);
  column_ = 0;
}

void Console::AppendTab() {
  if (!isDisplay_) {
    pending_.Put("\t");
    column_ = NextTabStop(column_);
    return;
  }
  // The display shows a tab as blanks, at least one. A tab stops at the end
  // of its row rather than spilling blanks onto the next one; only a tab that
  // finds the row already full starts the next row.
  do {
    AppendCharacter(" ");
  } while (column_ % kTabStop != 0 && column_ < width_);
}

void Console::AppendRowFeed(char c) {
  pending_.Put({&c, 1});
  column_ = 0;
}

void Console::AppendShown(char c) {
  // A tag from a downloaded area list may carry escape sequences; shown as
  // the glyphs the board's own screen gave them, they cannot drive the
  // terminal. A terminal that takes no UTF-8 gets a plain mark.
  AppendCharacter(StandIn(c, displayTakesUtf8_));
}

void Console::AppendCharacter(std::string_view shown) {
  pending_.Put(shown);
  // On the display a character after the last column is shown at the start
  // of the next row; the terminal wraps by itself, so only the count changes.
  if (isDisplay_ && column_ >= width_) column_ = 0;
  ++column_;
}

}  // namespace tagmix
