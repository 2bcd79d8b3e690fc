/*
 * Checks splitting off a word and stripping leading characters, each in a form that changes a
 * string and one that returns its result. The two differ in what they treat as blank: a word ends
 * only at a blank or tab, while trimming drops every code up to 32.
 */
#include "base/words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tagmix::test {
namespace {

struct TakeWordCase {
  const char* name;
  std::string text;
  std::string wantWord;
  std::string wantRest;
};

// Texts holding a NUL carry an explicit length, since a string built from the bare literal would
// stop there.
const TakeWordCase kTakeWordCases[] = {
    {"empty text", "", "", ""},
    {"one word", "abc", "abc", ""},
    {"blank ends the word", "ab cd", "ab", " cd"},
    {"tab ends the word", "ab\tcd", "ab", "\tcd"},
    {"leading blank gives an empty word", " ab", "", " ab"},
    {"leading tab gives an empty word", "\tab", "", "\tab"},
    // Only blank and tab delimit: CR, LF, Ctrl-Z and NUL are word characters.
    {"control characters belong to the word", std::string("a\r\n\x1a\0b c", 8),
     std::string("a\r\n\x1a\0b", 6), " c"},
    {"trailing blanks stay in the rest", "ab  ", "ab", "  "},
};

TEST(TakeWordTest, SplitsAtTheFirstBlankOrTab) {
  for (const TakeWordCase& c : kTakeWordCases) {
    SCOPED_TRACE(c.name);
    // Old contents must be replaced even when the word taken is empty, as for " ab".
    std::string word = "old contents";
    std::string text = c.text;
    TakeWord(word, text);
    EXPECT_EQ(c.wantWord, word);
    EXPECT_EQ(c.wantRest, text);

    // The calls above changed only a copy, so the view starts from the whole text.
    std::string_view view = c.text;
    EXPECT_EQ(c.wantWord, TakeWord(view));
    EXPECT_EQ(c.wantRest, view);
  }
}

struct TrimCase {
  const char* name;
  std::string text;
  std::string want;
};

// Codes 160 and 255 are negative where char is signed, so a signed comparison with 32 would drop
// them.
const TrimCase kTrimCases[] = {
    {"empty text", "", ""},
    {"blanks only", "    ", ""},
    {"tab, CR and code 1 go", "\t\r\x01x", "x"},
    {"NUL and code 32 go", std::string("\0 x", 3), "x"},
    {"code 33 stops", "!x", "!x"},
    {"code 127 stops", "\x7fx", "\x7fx"},
    {"code 160 stops", "\xa0x", "\xa0x"},
    {"code 255 stops", "\xffx", "\xffx"},
    {"trailing blanks stay", "  x  ", "x  "},
    {"inner blanks stay", " a b", "a b"},
};

TEST(TrimLeadingTest, DropsCodesUpTo32AtTheFrontOnly) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    TrimLeading(text);
    EXPECT_EQ(c.want, text);
    EXPECT_EQ(c.want, TrimmedLeading(c.text));
  }
}

}  // namespace
}  // namespace tagmix::test
