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
  std::string shown;     // want, written as a name
  std::string hostText;  // want, written as the host's own text
};

// A name shows each byte outside ASCII as its glyph, or "?"; the host's text
// (a host path, the system's words) is UTF-8, so its characters show as
// themselves where the display takes UTF-8, and a control or a stray byte
// never reaches the terminal.
const Case kCases[] = {
    {"ASCII passes either way", true, "No space left on device", "No space left on device",
     "No space left on device"},
    {"a letter of the user's language on a UTF-8 display", true, "Datentr\xC3\xA4ger",
     "Datentr\xE2\x94\x9C\xC3\xB1ger", "Datentr\xC3\xA4ger"},
    {"a letter of the user's language on an ASCII display", false, "Datentr\xC3\xA4ger",
     "Datentr??ger", "Datentr?ger"},
    {"an escape and a line end never reach the terminal", true, "a\x1b[2Jb\r\n",
     "a\xE2\x86\x90[2Jb\xE2\x99\xAA\xE2\x97\x99", "a?[2Jb??"},
    // U+009B is the eight-bit CSI; a lone continuation byte, an overlong
    // form and a cut-off character are no characters at all.
    {"no C1 control, stray byte or overlong form", true,
     "\xC2\x9B"
     "1m|\x80|\xC0\xAF|\xE2\x94",
     "\xE2\x94\xAC\xC2\xA2"
     "1m|\xC3\x87|\xE2\x94\x94\xC2\xBB|\xCE\x93\xC3\xB6",
     "??1m|?|??|??"},
};

TEST(StandardErrorLineTest, NamesShowByTheDisplayRulesAndHostTextAsUtf8) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The line that one way of putting the text writes on a fresh host.
    auto written = [&c](auto put) {
      MemoryHost host;
      host.SetDisplayTakesUtf8(c.takesUtf8);
      host.SetConsoleLineEnd(LineEnd::kLf);
      StandardErrorLine line(host);
      put(line.Text("tagmix: "));
      line.End();
      return host.standardError();
    };
    EXPECT_EQ("tagmix: " + c.shown + "\n",
              written([&c](StandardErrorLine& line) { line.Shown(c.text); }));
    EXPECT_EQ("tagmix: " + c.hostText + "\n",
              written([&c](StandardErrorLine& line) { line.HostText(c.text); }));
  }
}

}  // namespace
}  // namespace tagmix
