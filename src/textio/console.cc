#include "textio/console.h"

namespace tagmix {

namespace {

constexpr int kFallbackWidth = 80;
constexpr int kTabStop = 8;
constexpr char kVerticalTab = '\v';
constexpr char kFormFeed = '\f';

int UsableWidth(int reported) { return reported > 0 ? reported : kFallbackWidth; }

int NextTabStop(int column) { return (column / kTabStop + 1) * kTabStop; }

}  // namespace

Console::Console(ConsoleHost& host)
    : host_(host),
      isDisplay_(host.StandardOutputIsDisplay()),
      width_(UsableWidth(host.DisplayWidth())) {}

void Console::WriteItem(std::string_view text) {
  std::string bytes;
  AppendItem(bytes, text);
  // The whole item goes to the host at once: nothing is held back, and the
  // host sees one write per item rather than one per byte.
  if (!bytes.empty()) host_.WriteToConsole(bytes);
}

void Console::WriteLine(std::string_view text) { WriteLine({text}); }

void Console::WriteLine(std::initializer_list<std::string_view> items) {
  std::string bytes;
  for (std::string_view item : items) AppendItem(bytes, item);
  AppendLineEnd(bytes);
  host_.WriteToConsole(bytes);
}

void Console::AppendItem(std::string& bytes, std::string_view text) {
  // Past the width (a long item on a redirected output) the room is negative,
  // so even an empty item moves to a new line.
  long long room = static_cast<long long>(width_) - column_;
  if (column_ != 0 && static_cast<long long>(text.size()) > room) AppendLineEnd(bytes);
  bytes.reserve(bytes.size() + text.size());
  for (char c : text) {
    switch (c) {
      case '\r':
      case '\n':
        AppendLineEnd(bytes);
        break;
      case '\t':
        AppendTab(bytes);
        break;
      case kVerticalTab:
      case kFormFeed:
        AppendRowFeed(bytes, c);
        break;
      default:
        AppendCharacter(bytes, c);
        break;
    }
  }
}

void Console::AppendLineEnd(std::string& bytes) {
  bytes += "\r\n";
  column_ = 0;
}

void Console::AppendTab(std::string& bytes) {
  if (!isDisplay_) {
    bytes += '\t';
    column_ = NextTabStop(column_);
    return;
  }
  // The display shows a tab as blanks, at least one. A tab stops at the end
  // of its row rather than spilling blanks onto the next one; only a tab that
  // finds the row already full starts the next row.
  do {
    AppendCharacter(bytes, ' ');
  } while (column_ % kTabStop != 0 && column_ < width_);
}

void Console::AppendRowFeed(std::string& bytes, char c) {
  bytes += c;
  // A terminal moves down a row on VT and FF but leaves the cursor in its
  // column; the CR brings it to where the count of 0 says it is.
  if (isDisplay_) bytes += '\r';
  column_ = 0;
}

void Console::AppendCharacter(std::string& bytes, char c) {
  bytes += c;
  // On the display a character after the last column is shown at the start
  // of the next row; the terminal wraps by itself, so only the count changes.
  if (isDisplay_ && column_ >= width_) column_ = 0;
  ++column_;
}

}  // namespace tagmix
