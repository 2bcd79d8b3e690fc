/*
 * Applies the view rules to owned strings in place.
 */
#include "base/words.h"

namespace tagmix {

void TakeWord(std::string& word, std::string& text) {
  std::string_view rest = text;
  // Copied first, because the erase shifts the viewed characters.
  word.assign(TakeWord(rest));
  text.erase(0, word.size());
}

void TrimLeading(std::string& text) { text.erase(0, text.size() - TrimmedLeading(text).size()); }

}  // namespace tagmix
