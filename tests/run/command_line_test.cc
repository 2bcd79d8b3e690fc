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
  std::string tail;  // already by the DOS rules
  bool ok;
  const char* areaList;
  const char* controlFile;
  const char* fault = "";  // the part of the tail at fault, when not ok
};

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
    {"bare file name", "AREAS.BBS", false, "", "", "AREAS.BBS"},
    {"unknown option", "-C", false, "", "", "-C"},
    {"unknown option with more behind it", "-CX.BBS -AY.BBS", false, "", "", "-CX.BBS"},
    {"lone dash", "-", false, "", "", "-"},
    {"lone dash after an option", "-AX -", false, "", "", "-"},
    {"an option after control bytes", "-AX \x01\x02-C", false, "", "", "-C"},
    // A batch file's blank before "> NUL", or a shell's quoted one.
    {"trailing blank", "-AX ", true, "X", "BBS.CTL"},
    {"trailing blanks and tabs", "-AX -BY \t \t", true, "X", "Y"},
    {"a lone option letter and a blank", "-A ", true, "AREAS.BBS", "BBS.CTL"},
    {"a tab-only tail is an empty tail", "\t", true, "AREAS.BBS", "BBS.CTL"},
    {"blanks and tabs only", "\t \t ", true, "AREAS.BBS", "BBS.CTL"},
    // Only blanks and tabs are dropped at the end: other control bytes there
    // are trimmed to nothing by the next pass, which is no option. They are
    // the part at fault, without the blanks and tabs in front of them.
    {"a control byte after the last option", "-AX \x01", false, "", "", "\x01"},
    {"a control byte before a trailing blank", "-AX \x01 ", false, "", "", "\x01"},
    {"control bytes among blanks", "-AX \t\x01 \x1a", false, "", "", "\x01 \x1a"},
    {"a control-byte-only tail", "\x01", false, "", "", "\x01"},
    {"a trailing dash after blanks", "-AX \t - ", false, "", "", "-"},
    {"blank after the letter", "-A AREAS.BBS", false, "", "", "AREAS.BBS"},
    {"lower-case letter is not an option", "-aX", false, "", "", "-aX"},
};

TEST(ParseCommandTailTest, TakesOptionsOrFails) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    const ParsedTail parsed = ParseCommandTail(c.tail);
    ASSERT_EQ(c.ok, parsed.options.has_value());
    EXPECT_EQ(c.fault, c.tail.substr(parsed.fault.at, parsed.fault.size));
    if (!c.ok) continue;
    EXPECT_EQ(c.areaList, parsed.options->areaListPath);
    EXPECT_EQ(c.controlFile, parsed.options->controlFilePath);
  }
}

// The part at fault is found in the capitals of the DOS tail and named as
// the host's tail has it: in the letter case typed, past the blanks that DOS
// drops in front.
TEST(TypedPartTest, NamesThePartAtFaultAsTyped) {
  struct Case {
    std::string hostTail;
    std::string want;
  };
  const Case kCases[] = {
      {"-c", "-c"},
      {"   -aFido.bbs -cOld.ctl", "-cOld.ctl"},
      {"\t -ax areas.bbs", "areas.bbs"},
      {"-ax -bY \x01\r-c", "\x01"},
      {"-ax N\xe4me.bbs", "N\xe4me.bbs"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.hostTail));
    const ParsedTail parsed = ParseCommandTail(DosCommandTail(c.hostTail));
    ASSERT_FALSE(parsed.options.has_value());
    EXPECT_EQ(c.want, TypedPart(c.hostTail, parsed.fault));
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
