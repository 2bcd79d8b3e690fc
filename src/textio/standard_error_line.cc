#include "textio/standard_error_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "textio/code_page_437.h"

namespace tagmix {

StandardErrorLine::StandardErrorLine(ConsoleHost& host, std::string_view lineEnd)
    : host_(host), lineEnd_(lineEnd) {}

StandardErrorLine& StandardErrorLine::Text(std::string_view text) {
  Put(text);
  return *this;
}

StandardErrorLine& StandardErrorLine::Shown(std::string_view text) {
  for (char c : text) {
    if (c >= ' ' && c <= '~') {
      Put({&c, 1});
    } else {
      // Asked only for a byte that needs it: most lines have none.
      if (!takesUtf8_) takesUtf8_ = host_.DisplayTakesUtf8();
      Put(*takesUtf8_ ? CodePage437Glyph(static_cast<unsigned char>(c)) : "?");
    }
  }
  return *this;
}

StandardErrorLine& StandardErrorLine::SystemWords(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    Put(byte < ' ' || byte == 127 ? std::string_view("?") : std::string_view(&c, 1));
  }
  return *this;
}

StandardErrorLine& StandardErrorLine::Number(long number) {
  std::array<char, 24> digits;
  std::to_chars_result end = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  Put({digits.data(), static_cast<std::size_t>(end.ptr - digits.data())});
  return *this;
}

void StandardErrorLine::End() {
  Put(lineEnd_);
  Flush();
}

// A glyph is never split between two writes.
void StandardErrorLine::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    if (bytes.size() > pending_.size() - size_) Flush();
    std::size_t count = std::min(bytes.size(), pending_.size() - size_);
    std::memcpy(pending_.data() + size_, bytes.data(), count);
    size_ += count;
    bytes.remove_prefix(count);
  }
}

void StandardErrorLine::Flush() {
  if (size_ == 0) return;
  host_.WriteToStandardError({pending_.data(), size_});
  size_ = 0;
}

}  // namespace tagmix
