// The built program on a terminal: the bytes of a tag reach the display as
// glyphs or marks, never as the escape sequences they may hold. The locale
// the environment names decides which.

#include <gtest/gtest.h>

#include <string>

#include "posix/support/scratch_run.h"
#include "support/banner.h"

namespace tagmix::test {
namespace {

using DisplayTest = ScratchRunTest;

// An area the control file lacks, so that its tag is shown in the report;
// the tag would clear the screen and set the window title. (A control byte
// cannot begin a tag: the word rules trim it.)
const RunScenario kHostileTag = {
    "tag with escape sequences",
    {{"C:\\AREAS.BBS", "first line\r\nC:\\MSG\\X EVIL\x1b[2J\x1b]0;x\x07 1:1/1\r\n"},
     {"C:\\BBS.CTL", "MESSAGE AREAS\r\nEND MESSAGE SECTION\r\n"}},
    "-aAREAS.BBS -bBBS.CTL"};

std::string ConsoleShowing(const std::string& tag) {
  return kBanner + "TOTAL ECHOS =  1 \nEcho " + tag + " not in BBS.CTL - Adding area\n";
}

TEST_F(DisplayTest, ATagShowsByTheLocaleOnATerminalAndRawWhenRedirected) {
  struct Case {
    const char* name;
    bool terminal;
    const char* locale;
    std::string want;
  };
  const Case kCases[] = {
      {"utf-8 terminal: code page 437 glyphs", true, "C.UTF-8",
       ConsoleShowing("EVIL\u2190[2J\u2190]0;x\u2022")},
      {"other terminal: question marks", true, "C", ConsoleShowing("EVIL?[2J?]0;x?")},
      {"redirected: the bytes unchanged", false, "C.UTF-8",
       ConsoleShowing("EVIL\x1b[2J\x1b]0;x\x07")},
  };
  Place(kHostileTag);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = Options(kHostileTag);
    options.standardOutputTerminal = c.terminal;
    options.environment = {{"LC_ALL", c.locale}};
    ChildResult run = Start(options);
    EXPECT_EQ(0, run.exitStatus);
    EXPECT_EQ(c.want, run.standardOutput);
  }
}

}  // namespace
}  // namespace tagmix::test
