#include "controlfile/new_area_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/memory_host.h"
#include "support/console_text.h"
#include "support/new_area_block.h"
#include "support/raised_code.h"
#include "support/text_lines.h"
#include "textio/input_file.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

// What appending the new areas of a table gave.
struct Appended {
  std::optional<ErrorCode> code;
  std::string output;
  std::string console;
};

// Appends the unseen entries of a table made of `entries` to a fresh output,
// numbered above `highestInUse` as a control file with that highest number
// would have them, with the run's names as given.
Appended Append(const std::vector<AreaEntry>& entries, float highestInUse = 0,
                const std::string& controlFilePath = "BBS.CTL",
                const std::string& areaListPath = "AREAS.BBS") {
  MemoryHost host;
  TextIo io(host);
  AreaTable table(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) table.Set(static_cast<int>(i) + 1, entries[i]);
  RunReport report(io.console, io.files.failure(), areaListPath, controlFilePath);
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  Appended appended;
  appended.code = RaisedCode([&] { AppendNewAreas(table, highestInUse, report, output); }).code();
  EXPECT_FALSE(io.files.CloseAll().has_value());
  appended.output = host.FileContents("C:\\OUT.CTL").value_or("<no file>");
  appended.console = host.console();
  return appended;
}

TEST(NewAreaWriterTest, AreaNumberTextIsFilledToFourAndNeverShortened) {
  struct Case {
    float number;
    const char* want;
  } const kCases[] = {
      {0, "0000"},
      {7, "0007"},
      {20, "0020"},
      {140, "0140"},
      {1234, "1234"},
      {12345, "12345"},
      {9999999, "9999999"},
      {10000000, "10000000"},
      {12345678, "12345678"},
      {16777220, "16777220"},
      {3.4028235E38F, "340282346638528859811704183484516925440"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, AreaNumberText(c.number));
  }
}

TEST(NewAreaWriterTest, BlocksForUnseenEntriesInTableOrder) {
  Appended appended = Append({{"C:\\ECHO\\ONE", "ONE", "1:1/1 1:1/2"},
                              {"C:\\ECHO\\SEEN", "SEEN", "1:1/3", false, true},
                              {"C:\\ECHO\\FOO", "FOO", "N1 N2 N3 N4 N5", true},
                              {"C:\\ECHO\\BARE", "BARE", "  "}},
                             23, "C:\\BBS\\BBS.CTL");
  EXPECT_EQ(std::nullopt, appended.code);
  EXPECT_EQ(
      "AREA\t0040\tONE\r\n"
      "%\r\n"
      "\tECHOMAIL\tONE\r\n"
      "\tACCESS PRIV\tSysop\r\n"
      "\tEDIT PRIV\tSysop\r\n"
      "\tPEEK PRIV\tSysop\r\n"
      "\tPATH\tC:\\ECHO\\ONE\r\n"
      "%\r\n"
      "\tSCAN\t1:1/1\t\t1:1/2\r\n"
      "%\r\n"
      "END AREA\r\n"
      "%\r\n"
      "%\r\n"
      "AREA\t0041\tFOO\r\n"
      "%\r\n"
      "\tECHOMAIL\tFOO\r\n"
      "\tACCESS PRIV\tSysop\r\n"
      "\tEDIT PRIV\tSysop\r\n"
      "\tPEEK PRIV\tSysop\r\n"
      "\tPATH\tC:\\ECHO\\FOO\r\n"
      "\tPASSTHROUGH\r\n"
      "%\r\n"
      "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n"
      "\tSCAN\tN5\r\n"
      "%\r\n"
      "END AREA\r\n"
      "%\r\n"
      "%\r\n"
      "AREA\t0042\tBARE\r\n"
      "%\r\n"
      "\tECHOMAIL\tBARE\r\n"
      "\tACCESS PRIV\tSysop\r\n"
      "\tEDIT PRIV\tSysop\r\n"
      "\tPEEK PRIV\tSysop\r\n"
      "\tPATH\tC:\\ECHO\\BARE\r\n"
      "%\r\n"
      "\tSCAN\r\n"
      "%\r\n"
      "END AREA\r\n"
      "%\r\n"
      "%\r\n",
      appended.output);
  EXPECT_EQ(OnConsole("Echo ONE not in C:\\BBS\\BBS.CTL - Adding area\n"
                      "Echo FOO not in C:\\BBS\\BBS.CTL - Adding area\n"
                      "Echo BARE not in C:\\BBS\\BBS.CTL - Adding area\n"),
            appended.console);
}

// Only the first entry of a tag can be matched, so a later one is reported
// in its place among the additions and gets neither a block nor a number,
// whether the first was seen or added. Letter case makes tags differ.
TEST(NewAreaWriterTest, RepeatedTagsAreReportedAndNotAdded) {
  Appended appended = Append({{"C:\\A1", "A", "1:1/1"},
                              {"C:\\B1", "B", "1:1/2", false, true},
                              {"C:\\A2", "A", "1:1/3"},
                              {"C:\\B2", "B", "1:1/4"},
                              {"C:\\LOWER", "a", "1:1/5"},
                              {"C:\\C", "C", ""}},
                             0, "BBS.CTL", "C:\\FD\\AREAS.BBS");
  EXPECT_EQ(NewAreaBlock("0020", "A", "C:\\A1", Lines({"\tSCAN\t1:1/1"})) +
                NewAreaBlock("0021", "a", "C:\\LOWER", Lines({"\tSCAN\t1:1/5"})) +
                NewAreaBlock("0022", "C", "C:\\C", Lines({"\tSCAN"})),
            appended.output);
  EXPECT_EQ(
      ConsoleLines({"Echo A not in BBS.CTL - Adding area",
                    "Echo A again in C:\\FD\\AREAS.BBS - Not added",
                    "Echo B again in C:\\FD\\AREAS.BBS - Not added",
                    "Echo a not in BBS.CTL - Adding area", "Echo C not in BBS.CTL - Adding area"}),
      appended.console);
}

// The header "AREA", tab, number, tab, tag and the path line must each be a
// line the next run can read: at most 32,766 bytes. An area that would break
// that is neither reported nor begun.
TEST(NewAreaWriterTest, ABlockLineLongerThanALineCanBeIsRefused) {
  const std::size_t kLimit = InputFile::kMaxLineLength;
  struct Case {
    const char* name;
    std::string path;
    std::string tag;
    std::string nodes;
    bool passThrough;
    std::optional<ErrorCode> code;
  } const kCases[] = {
      {"header at the limit", "D", std::string(kLimit - 10, 'T'), "N", false, std::nullopt},
      {"header one past", "D", std::string(kLimit - 9, 'T'), "N", false,
       code::kIllegalFunctionCall},
      {"path at the limit", std::string(kLimit - 6, 'P'), "T", "N", false, std::nullopt},
      {"pass-through path at the limit", std::string(kLimit - 6, 'P'), "T", "N", true,
       std::nullopt},
      {"path one past", std::string(kLimit - 5, 'P'), "T", "N", false, code::kIllegalFunctionCall},
      {"scan line one past", "D", "T", std::string(kLimit - 5, 'N'), false,
       code::kIllegalFunctionCall},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Appended appended = Append({{c.path, c.tag, c.nodes, c.passThrough}});
    EXPECT_EQ(c.code, appended.code);
    if (!c.code) {
      EXPECT_EQ(NewAreaBlock("0020", c.tag, c.path, Lines({"\tSCAN\t" + c.nodes}), c.passThrough),
                appended.output);
    } else {
      EXPECT_EQ("", appended.output);
      EXPECT_EQ("", appended.console);
    }
  }
}

TEST(NewAreaWriterTest, AllSeenAddsNothing) {
  Appended appended = Append({{"C:\\P", "T", "N", true, true}});
  EXPECT_EQ(std::nullopt, appended.code);
  EXPECT_EQ("", appended.output);
  EXPECT_EQ("", appended.console);
}

// The report is made of items, so the console's width rule moves the last one,
// which does not fit in the 5 columns left of 80, whole to the next line.
TEST(NewAreaWriterTest, ReportPartsMoveWholeToTheNextConsoleLine) {
  Appended appended = Append({{"D", std::string(40, 'T'), ""}}, 0, "C:\\BBS\\CONTROL\\BBS.CTL");
  EXPECT_EQ("Echo " + std::string(40, 'T') +
                OnConsole(" not in C:\\BBS\\CONTROL\\BBS.CTL\n - Adding area\n"),
            appended.console);
}

}  // namespace
}  // namespace tagmix::test
