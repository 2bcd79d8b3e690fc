#pragma once

#include <string>
#include <string_view>

namespace tagmix {

/// Moves the leading word of `text` into `word`: the characters up to, not
/// including, the first blank or tab (all of `text` if it has none). `text`
/// keeps what followed, starting with that blank or tab. Whatever `word` held
/// before is discarded.
void TakeWord(std::string& word, std::string& text);

/// Removes characters from the front of `text` while its first character has
/// a code of 32 or less (bytes are unsigned). The end is never touched.
void TrimLeading(std::string& text);

/// The same two rules on views, for the hot path where nothing need be
/// copied: the leading word, taken off the front of `text`; and `text`
/// without its leading characters of code 32 or less.
inline std::string_view TakeWord(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && text[length] != ' ' && text[length] != '\t') ++length;
  std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

inline std::string_view TrimmedLeading(std::string_view text) {
  std::size_t count = 0;
  // Bytes compare as unsigned: 160 and the rest of the upper half are text.
  while (count < text.size() && static_cast<unsigned char>(text[count]) <= 32) ++count;
  text.remove_prefix(count);
  return text;
}

}  // namespace tagmix
