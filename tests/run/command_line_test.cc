/*
 * Checks how the text typed after the program name becomes the choices of a run. DosCommandTail
 * puts the host's text into DOS form, ParseCommandTail takes that form and yields two file names
 * or nothing, and RequestOf tells help and version from an ordinary run. Each has its own table,
 * and only the parse table starts from text already in DOS form.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tagmix::test {
namespace {

struct TailCase {
  const char* name;
  // A std::string rather than a C string, because one row has a NUL inside its text and must keep
  // the bytes after it.
  std::string hostTail;
  std::string want;
};

// Leading blanks go only up to the first other character: in "\t -ax" the tab comes first, so the
// blank behind it stays too. Nothing is trimmed at the end.
const TailCase kTailCases[] = {
    {"empty", "", ""},
    {"letters become capitals", "-aFido.bbs -bx.ctl", "-AFIDO.BBS -BX.CTL"},
    {"only a to z change", "-a\xe4\xf6@[`{~", "-A\xe4\xf6@[`{~"},
    {"leading blanks go", "   -ax", "-AX"},
    {"a leading tab stays", "\t -ax", "\t -AX"},
    {"trailing blanks and tabs stay", "-ax \t ", "-AX \t "},
    {"cut at CR", "-ax\r-by", "-AX"},
    {"cut at NUL", std::string("-ax\0-by", 7), "-AX"},
    {"blanks only", "   ", ""},
};

TEST(DosCommandTailTest, FollowsTheDosRules) {
  for (const TailCase& c : kTailCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, DosCommandTail(c.hostTail));
  }
}

struct ParseCase {
  const char* name;
  const char* tail;  // already by the DOS rules
  // When false, ParseCommandTail must return no value, and the two names below are left empty
  // because they are not compared.
  bool ok;
  const char* areaList;
  const char* controlFile;
};

// The character after the dash picks the option and the rest of the word is the name, so "-ABC"
// names the file BC. A blank ends the word: "-A AREAS.BBS" is an empty -A and then a bare name,
// which fails the whole tail.
const ParseCase kParseCases[] = {
    {"no arguments", "", true, "AREAS.BBS", "BBS.CTL"},
    {"area list only", "-AFIDO.BBS", true, "FIDO.BBS", "BBS.CTL"},
    {"order does not matter", "-BX.CTL -AY.BBS", true, "Y.BBS", "X.CTL"},
    {"empty name falls back to the default", "-A -BBBS2.CTL", true, "AREAS.BBS", "BBS2.CTL"},
    {"later option wins", "-AONE.BBS -ATWO.BBS", true, "TWO.BBS", "BBS.CTL"},
    {"later empty option restores the default", "-AONE.BBS -A", true, "AREAS.BBS", "BBS.CTL"},
    {"longer word after the letter", "-ABC", true, "BC", "BBS.CTL"},
    {"path in the name", "-AC:\\MAIL\\AREAS.BBS", true, "C:\\MAIL\\AREAS.BBS", "BBS.CTL"},
    {"tabs between options", "-AX.BBS\t-BY.CTL", true, "X.BBS", "Y.CTL"},
    {"a tab-led tail is trimmed first", "\t-AX.BBS", true, "X.BBS", "BBS.CTL"},
    // The name is trimmed after the letter is removed: control bytes go.
    {"control bytes after the letter go", "-A\x01X.BBS", true, "X.BBS", "BBS.CTL"},
    {"bare file name", "AREAS.BBS", false, "", ""},
    {"unknown option", "-C", false, "", ""},
    {"lone dash", "-", false, "", ""},
    {"lone dash after an option", "-AX -", false, "", ""},
    // A batch file's blank before "> NUL", or a shell's quoted one.
    {"trailing blank", "-AX ", true, "X", "BBS.CTL"},
    {"trailing blanks and tabs", "-AX -BY \t \t", true, "X", "Y"},
    {"a lone option letter and a blank", "-A ", true, "AREAS.BBS", "BBS.CTL"},
    {"a tab-only tail is an empty tail", "\t", true, "AREAS.BBS", "BBS.CTL"},
    {"blanks and tabs only", "\t \t ", true, "AREAS.BBS", "BBS.CTL"},
    // Only blanks and tabs are dropped at the end: other control bytes there
    // are trimmed to nothing by the next pass, which is no option.
    {"a control byte after the last option", "-AX \x01", false, "", ""},
    {"a control byte before a trailing blank", "-AX \x01 ", false, "", ""},
    {"a control-byte-only tail", "\x01", false, "", ""},
    {"a trailing dash after blanks", "-AX \t - ", false, "", ""},
    {"blank after the letter", "-A AREAS.BBS", false, "", ""},
    {"lower-case letter is not an option", "-aX", false, "", ""},
};

TEST(ParseCommandTailTest, TakesOptionsOrFails) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    std::optional<RunOptions> options = ParseCommandTail(c.tail);
    // ASSERT rather than EXPECT, since the lines below read through the optional and must not do
    // so when it is empty.
    ASSERT_EQ(c.ok, options.has_value());
    if (!c.ok) continue;
    EXPECT_EQ(c.areaList, options->areaListPath);
    EXPECT_EQ(c.controlFile, options->controlFilePath);
  }
}

TEST(RequestOfTest, TellsTheHelpAndTheVersionFromARun) {
  struct Case {
    std::string hostTail;
    TailRequest want;
  };
  // RequestOf gets the text as typed, so case and the cut at CR or NUL matter here: "--help\r-AX"
  // is help, while a NUL in front of "--help" leaves an empty tail and so an ordinary run.
  const Case kCases[] = {
      {"--help", TailRequest::kHelp},
      {"--HELP", TailRequest::kHelp},
      {"--Help", TailRequest::kHelp},
      {"-?", TailRequest::kHelp},
      {"/?", TailRequest::kHelp},
      {"  \t--help \t", TailRequest::kHelp},
      {"--help\r-AX", TailRequest::kHelp},
      {"--version", TailRequest::kVersion},
      {"--VERSION ", TailRequest::kVersion},
      {"", TailRequest::kRun},
      {" ", TailRequest::kRun},
      {"-AX", TailRequest::kRun},
      // Only the whole tail asks: with anything else it is a bad option.
      {"--help -AX", TailRequest::kRun},
      {"-AX --version", TailRequest::kRun},
      {"--version --help", TailRequest::kRun},
      {"--helpful", TailRequest::kRun},
      {"-h", TailRequest::kRun},
      {"?", TailRequest::kRun},
      {"--vers", TailRequest::kRun},
      {"-?\x01", TailRequest::kRun},
      {std::string("\0--help", 7), TailRequest::kRun},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.hostTail));
    EXPECT_EQ(c.want, RequestOf(c.hostTail));
  }
}

}  // namespace
}  // namespace tagmix::test
