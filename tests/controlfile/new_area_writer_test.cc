#include "controlfile/new_area_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/memory_host.h"
#include "support/console_text.h"
#include "support/new_area_block.h"
#include "support/raised_code.h"
#include "support/text_lines.h"
#include "textio/input_file.h"

namespace tagmix::test {
namespace {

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
  MemoryHost host;
  TextIo io(host);
  AreaTable table(4);
  table.Set(1, AreaEntry{"C:\\ECHO\\ONE", "ONE", "1:1/1 1:1/2", 0});
  table.Set(2, AreaEntry{"C:\\ECHO\\SEEN", "SEEN", "1:1/3", 1});
  table.Set(3, AreaEntry{"#C:\\ECHO\\FOO", "FOO", "N1 N2 N3 N4 N5", 0});
  table.Set(4, AreaEntry{"C:\\ECHO\\BARE", "BARE", "  ", 0});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  float next = AppendNewAreas("C:\\BBS\\BBS.CTL", "AREAS.BBS", table, 23, io, output);
  io.files.Close(2);

  EXPECT_EQ(43, next);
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
      host.FileContents("C:\\OUT.CTL"));
  EXPECT_EQ(OnConsole("Echo ONE not in C:\\BBS\\BBS.CTL - Adding area\n"
                      "Echo FOO not in C:\\BBS\\BBS.CTL - Adding area\n"
                      "Echo BARE not in C:\\BBS\\BBS.CTL - Adding area\n"),
            host.console());
  EXPECT_EQ("C:\\ECHO\\FOO", table.entry(3).path);
}

// A path of "P" alone is how some exporters mark a pass-through area; it is
// the mark and nothing else, as a bare "#" is. Only the whole path counts.
TEST(NewAreaWriterTest, APassThroughMarkIsDroppedAndGivesAPassThroughLine) {
  struct Case {
    const char* path;
    const char* wantPath;
    bool passThrough;
  } const kCases[] = {
      {"#C:\\ECHO", "C:\\ECHO", true},
      {"#", "", true},
      {"P", "", true},
      {"#P", "P", true},
      {"p", "p", false},
      {"PP", "PP", false},
      {"P:\\ECHO", "P:\\ECHO", false},
      {"C:\\P", "C:\\P", false},
      {"$C:\\ECHO", "$C:\\ECHO", false},
      {"!C:\\ECHO", "!C:\\ECHO", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    MemoryHost host;
    TextIo io(host);
    AreaTable table(1);
    table.Set(1, AreaEntry{c.path, "T", "N", 0});
    OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
    EXPECT_EQ(21, AppendNewAreas("BBS.CTL", "AREAS.BBS", table, 0, io, output));
    io.files.Close(2);
    EXPECT_EQ(NewAreaBlock("0020", "T", c.wantPath, Lines({"\tSCAN\tN"}), c.passThrough),
              host.FileContents("C:\\OUT.CTL"));
    EXPECT_EQ(c.wantPath, table.entry(1).path);
  }
}

// Only the first entry of a tag can be matched, so a later one is reported
// in its place among the additions and gets neither a block nor a number,
// whether the first was seen or added. Letter case makes tags differ.
TEST(NewAreaWriterTest, RepeatedTagsAreReportedAndNotAdded) {
  MemoryHost host;
  TextIo io(host);
  AreaTable table(6);
  table.Set(1, AreaEntry{"C:\\A1", "A", "1:1/1", 0});
  table.Set(2, AreaEntry{"C:\\B1", "B", "1:1/2", 1});
  table.Set(3, AreaEntry{"C:\\A2", "A", "1:1/3", 0});
  table.Set(4, AreaEntry{"C:\\B2", "B", "1:1/4", 0});
  table.Set(5, AreaEntry{"C:\\LOWER", "a", "1:1/5", 0});
  table.Set(6, AreaEntry{"C:\\C", "C", "", 0});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  EXPECT_EQ(23, AppendNewAreas("BBS.CTL", "C:\\FD\\AREAS.BBS", table, 0, io, output));
  io.files.Close(2);
  EXPECT_EQ(NewAreaBlock("0020", "A", "C:\\A1", Lines({"\tSCAN\t1:1/1"})) +
                NewAreaBlock("0021", "a", "C:\\LOWER", Lines({"\tSCAN\t1:1/5"})) +
                NewAreaBlock("0022", "C", "C:\\C", Lines({"\tSCAN"})),
            host.FileContents("C:\\OUT.CTL"));
  EXPECT_EQ(
      ConsoleLines({"Echo A not in BBS.CTL - Adding area",
                    "Echo A again in C:\\FD\\AREAS.BBS - Not added",
                    "Echo B again in C:\\FD\\AREAS.BBS - Not added",
                    "Echo a not in BBS.CTL - Adding area", "Echo C not in BBS.CTL - Adding area"}),
      host.console());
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
    std::optional<ErrorCode> code;
  } const kCases[] = {
      {"header at the limit", "D", std::string(kLimit - 10, 'T'), "N", std::nullopt},
      {"header one past", "D", std::string(kLimit - 9, 'T'), "N", code::kIllegalFunctionCall},
      {"path at the limit", std::string(kLimit - 6, 'P'), "T", "N", std::nullopt},
      {"pass-through path at the limit, its mark dropped", "#" + std::string(kLimit - 6, 'P'), "T",
       "N", std::nullopt},
      {"path one past", std::string(kLimit - 5, 'P'), "T", "N", code::kIllegalFunctionCall},
      {"scan line one past", "D", "T", std::string(kLimit - 5, 'N'), code::kIllegalFunctionCall},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    TextIo io(host);
    AreaTable table(1);
    table.Set(1, AreaEntry{c.path, c.tag, c.nodes, 0});
    OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
    EXPECT_EQ(c.code,
              RaisedCode([&] { AppendNewAreas("BBS.CTL", "AREAS.BBS", table, 0, io, output); }));
    io.files.Close(2);
    const std::string written = host.FileContents("C:\\OUT.CTL").value_or("<no file>");
    if (!c.code) {
      const bool passThrough = c.path.front() == '#';
      EXPECT_EQ(NewAreaBlock("0020", c.tag, passThrough ? c.path.substr(1) : c.path,
                             Lines({"\tSCAN\t" + c.nodes}), passThrough),
                written);
    } else {
      EXPECT_EQ("", written);
      EXPECT_EQ("", host.console());
    }
  }
}

TEST(NewAreaWriterTest, AllSeenAddsNothing) {
  MemoryHost host;
  TextIo io(host);
  AreaTable table(1);
  table.Set(1, AreaEntry{"#C:\\P", "T", "N", 1});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  EXPECT_EQ(20, AppendNewAreas("BBS.CTL", "AREAS.BBS", table, 0, io, output));
  io.files.Close(2);
  EXPECT_EQ("", host.FileContents("C:\\OUT.CTL"));
  EXPECT_EQ("", host.console());
  EXPECT_EQ("#C:\\P", table.entry(1).path);
}

// The report is made of items, so the console's width rule moves the last one,
// which does not fit in the 5 columns left of 80, whole to the next line.
TEST(NewAreaWriterTest, ReportPartsMoveWholeToTheNextConsoleLine) {
  MemoryHost host;
  TextIo io(host);
  AreaTable table(1);
  table.Set(1, AreaEntry{"D", std::string(40, 'T'), "", 0});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  AppendNewAreas("C:\\BBS\\CONTROL\\BBS.CTL", "AREAS.BBS", table, 0, io, output);
  io.files.Close(2);
  EXPECT_EQ("Echo " + std::string(40, 'T') +
                OnConsole(" not in C:\\BBS\\CONTROL\\BBS.CTL\n - Adding area\n"),
            host.console());
}

}  // namespace
}  // namespace tagmix::test
