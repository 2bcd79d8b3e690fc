#pragma once

namespace tagmix {

/// The capital of an ASCII small letter "a" to "z"; every other byte as it
/// is. DOS names and command tails change case only in this range.
constexpr char AsciiCapital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace tagmix
