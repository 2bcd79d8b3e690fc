/*
 * Turns each kind of text into bytes for one pending buffer, which End flushes after the line end.
 * Calls chain because each returns the line itself, and the display's answer about UTF-8 is kept
 * for later bytes.
 */
#include "textio/standard_error_line.h"

#include <charconv>

#include "base/line_end.h"
#include "textio/shown_byte.h"

namespace tagmix {

StandardErrorLine::StandardErrorLine(ConsoleHost& host)
    : host_(host), lineEnd_(LineEndBytes(host.ConsoleLineEnd())) {}

StandardErrorLine& StandardErrorLine::Text(std::string_view text) {
  pending_.Put(text);
  return *this;
}

StandardErrorLine& StandardErrorLine::Shown(std::string_view text) {
  for (char c : text) {
    // The view of c holds only for this call, which copies the byte into the storage.
    pending_.Put(ShowsAsItself(c) ? std::string_view(&c, 1) : StandIn(c, TakesUtf8()));
  }
  return *this;
}

namespace {

// The length of the UTF-8 character at the front of `text` when it is one
// that shows (U+00A0 and up, in its shortest form, no surrogate); else 0.
std::size_t ShownUtf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t point = 0;
  // C0 and C1 could only start overlong forms, and F5 and up would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    point = (point << 6) | (next & 0x3Fu);
  }
  // Indexed by length: C2 80 gives U+0080, below 0xA0, so that control is refused; E0 80 80 gives
  // 0, below 0x800, an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF) return 0;
  if (point >= 0xD800 && point <= 0xDFFF) return 0;
  return length;
}

}  // namespace

StandardErrorLine& StandardErrorLine::HostText(std::string_view text) {
  while (!text.empty()) {
    const char c = text.front();
    if (ShowsAsItself(c)) {
      pending_.Put({&c, 1});
      text.remove_prefix(1);
      continue;
    }
    const std::size_t length = ShownUtf8Length(text);
    if (length == 0) {
      pending_.Put(kPlainMark);
      // Dropping one byte lets decoding resume at the next, so E2 followed by "A" shows as "?A".
      text.remove_prefix(1);
      continue;
    }
    pending_.Put(TakesUtf8() ? text.substr(0, length) : kPlainMark);
    text.remove_prefix(length);
  }
  return *this;
}

StandardErrorLine& StandardErrorLine::Number(long number) {
  // Room for the sign and 19 digits of a 64-bit long, so the conversion cannot run out.
  std::array<char, 24> digits;
  std::to_chars_result end = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  pending_.Put({digits.data(), static_cast<std::size_t>(end.ptr - digits.data())});
  return *this;
}

void StandardErrorLine::End() {
  pending_.Put(lineEnd_);
  pending_.Flush();
}

bool StandardErrorLine::TakesUtf8() {
  if (!takesUtf8_) takesUtf8_ = host_.DisplayTakesUtf8();
  return *takesUtf8_;
}

}  // namespace tagmix
