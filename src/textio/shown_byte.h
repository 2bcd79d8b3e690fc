#pragma once

#include <string_view>

#include "textio/code_page_437.h"

namespace tagmix {

/// The display's rule for a byte of a text from outside the program (a tag,
/// a name), so that none reaches a terminal as a control: bytes 32 to 126
/// show as themselves, and every other byte as one column, its code page 437
/// glyph where the display takes UTF-8 and kPlainMark where it does not.

/// Whether the display shows the byte as itself.
constexpr bool ShowsAsItself(char byte) { return byte >= ' ' && byte <= '~'; }

/// What a display that takes no UTF-8 shows for a character it cannot show.
inline constexpr std::string_view kPlainMark = "?";

/// What the display shows for a byte that does not show as itself; valid for
/// the whole run.
inline std::string_view StandIn(char byte, bool displayTakesUtf8) {
  return displayTakesUtf8 ? CodePage437Glyph(static_cast<unsigned char>(byte)) : kPlainMark;
}

}  // namespace tagmix
