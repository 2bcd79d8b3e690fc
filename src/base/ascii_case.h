#pragma once

#include <string_view>

namespace tagmix {

/// The capital of an ASCII small letter "a" to "z"; every other byte as it
/// is. DOS names and command tails change case only in this range.
constexpr char AsciiCapital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The same for a byte's code (0 to 255), or -1 for no byte, which stays -1.
constexpr int AsciiCapital(int code) {
  return code < 0 ? code : static_cast<unsigned char>(AsciiCapital(static_cast<char>(code)));
}

/// Whether two texts are the same but for the case of ASCII letters, as DOS
/// compares file names.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiCapital(a[i]) != AsciiCapital(b[i])) return false;
  }
  return true;
}

}  // namespace tagmix
