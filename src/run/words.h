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

/// The same two rules on views, for the hot path where nothing need be copied.
std::string_view TakeWord(std::string_view& text);
std::string_view TrimmedLeading(std::string_view text);

}  // namespace tagmix
