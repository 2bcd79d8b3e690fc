#include "controlfile/new_area_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_host.h"

namespace tagmix::test {
namespace {

TEST(NewAreaWriterTest, AreaNumberTextIsFilledToFourAndNeverShortened) {
  struct Case {
    float number;
    const char* want;
  } const kCases[] = {
      {0, "0000"},          {7, "0007"},         {20, "0020"},
      {140, "0140"},        {1234, "1234"},      {12345, "12345"},
      {9999999, "9999999"}, {10000000, "1E+07"}, {12345678, "1.234568E+07"},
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
  float next = AppendNewAreas("C:\\BBS\\BBS.CTL", table, 40, io, output);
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
      "%\r\n"
      "END AREA\r\n"
      "%\r\n"
      "%\r\n",
      host.FileContents("C:\\OUT.CTL"));
  EXPECT_EQ(
      "Echo ONE not in C:\\BBS\\BBS.CTL - Adding area\r\n"
      "Echo FOO not in C:\\BBS\\BBS.CTL - Adding area\r\n"
      "Echo BARE not in C:\\BBS\\BBS.CTL - Adding area\r\n",
      host.console());
  EXPECT_EQ("C:\\ECHO\\FOO", table.entry(3).path);
}

TEST(NewAreaWriterTest, AllSeenAddsNothing) {
  MemoryHost host;
  TextIo io(host);
  AreaTable table(1);
  table.Set(1, AreaEntry{"#C:\\P", "T", "N", 1});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  EXPECT_EQ(20, AppendNewAreas("BBS.CTL", table, 20, io, output));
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
  table.Set(1, AreaEntry{"P", std::string(40, 'T'), "", 0});
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  AppendNewAreas("C:\\BBS\\CONTROL\\BBS.CTL", table, 20, io, output);
  io.files.Close(2);
  EXPECT_EQ(
      "Echo " + std::string(40, 'T') + " not in C:\\BBS\\CONTROL\\BBS.CTL\r\n - Adding area\r\n",
      host.console());
}

}  // namespace
}  // namespace tagmix::test
