#pragma once

#include <string_view>

namespace tagmix {

/// The glyph the DOS display showed for a byte, as UTF-8: the board's
/// character set, code page 437, with the pictures it gives the control bytes
/// (1 a smiling face, 7 a bullet, 27 a left arrow, 127 a house) and 255 a
/// no-break space. Byte 0 shows as a blank. The result has 1 to 3 bytes and
/// stays valid for the whole run.
std::string_view CodePage437Glyph(unsigned char byte);

}  // namespace tagmix
