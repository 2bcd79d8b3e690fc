/*
 * Splits text by two differing rules: a word ends only at a blank or tab, while trimming drops
 * every leading byte up to code 32. Taking a word leaves its delimiter in front, so a second take
 * without trimming gives an empty word.
 */
#include "run/words.h"

namespace tagmix {

namespace {

bool IsWordDelimiter(char c) { return c == ' ' || c == '\t'; }

// Bytes compare as unsigned: 160 and the rest of the upper half are text.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::size_t WordLength(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && !IsWordDelimiter(text[length])) ++length;
  return length;
}

std::size_t TrimmedCount(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsTrimmed(text[count])) ++count;
  return count;
}

}  // namespace

void TakeWord(std::string& word, std::string& text) {
  std::size_t length = WordLength(text);
  word.assign(text, 0, length);
  text.erase(0, length);
}

void TrimLeading(std::string& text) { text.erase(0, TrimmedCount(text)); }

std::string_view TakeWord(std::string_view& text) {
  // The word points into the caller's bytes, so it is valid only while they are.
  std::string_view word = text.substr(0, WordLength(text));
  text.remove_prefix(word.size());
  return word;
}

std::string_view TrimmedLeading(std::string_view text) {
  text.remove_prefix(TrimmedCount(text));
  return text;
}

}  // namespace tagmix
