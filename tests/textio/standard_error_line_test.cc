#include "textio/standard_error_line.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_host.h"

namespace tagmix {
namespace {

struct Case {
  const char* name;
  bool takesUtf8;
  std::string text;
  std::string shown;        // want, written as a name
  std::string systemWords;  // want, written as the system's words
};

// A name shows a byte outside ASCII as its glyph, or "?"; the system's words
// are already UTF-8 text, so only their control bytes are kept from the
// terminal.
const Case kCases[] = {
    {"ASCII passes either way", true, "No space left on device", "No space left on device",
     "No space left on device"},
    {"a letter of the user's language on a UTF-8 display", true, "Datentr\xC3\xA4ger",
     "Datentr\xE2\x94\x9C\xC3\xB1ger", "Datentr\xC3\xA4ger"},
    {"a letter of the user's language on an ASCII display", false, "Datentr\xC3\xA4ger",
     "Datentr??ger", "Datentr\xC3\xA4ger"},
    {"an escape and a line end never reach the terminal", true, "a\x1b[2Jb\r\n",
     "a\xE2\x86\x90[2Jb\xE2\x99\xAA\xE2\x97\x99", "a?[2Jb??"},
};

TEST(StandardErrorLineTest, NamesShowByTheDisplayRulesAndSystemWordsAsText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost shownHost;
    shownHost.SetDisplayTakesUtf8(c.takesUtf8);
    StandardErrorLine shown(shownHost, "\n");
    shown.Text("tagmix: ").Shown(c.text).End();
    EXPECT_EQ("tagmix: " + c.shown + "\n", shownHost.standardError());

    MemoryHost wordsHost;
    wordsHost.SetDisplayTakesUtf8(c.takesUtf8);
    StandardErrorLine words(wordsHost, "\n");
    words.Text("tagmix: ").SystemWords(c.text).End();
    EXPECT_EQ("tagmix: " + c.systemWords + "\n", wordsHost.standardError());
  }
}

}  // namespace
}  // namespace tagmix
