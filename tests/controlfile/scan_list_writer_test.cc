#include "controlfile/scan_list_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_host.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

// The file bytes of the scan lines for `nodes`, followed by the line "NEXT",
// which shows where the next line written begins.
std::string ScanLinesFor(const std::string& nodes) {
  MemoryHost host;
  TextIo io(host);
  OutputFile& output = io.files.OpenOutput(2, "OUT.CTL");
  WriteScanList(AreaEntry{"C:\\P", "TAG", nodes, 0}, output);
  output.WriteLine("NEXT");
  io.files.Close(2);
  return host.FileContents("C:\\OUT.CTL").value_or("<no file>");
}

TEST(ScanListWriterTest, FourNodesALine) {
  struct Case {
    const char* name;
    const char* nodes;
    const char* want;
  } const kCases[] = {
      {"one node", "1:1/1", "\tSCAN\t1:1/1\r\nNEXT\r\n"},
      {"four nodes, one line", "N1 N2 N3 N4", "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\nNEXT\r\n"},
      {"five nodes", "N1 N2 N3 N4 N5", "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\r\nNEXT\r\n"},
      {"eight nodes, no third SCAN", "N1 N2 N3 N4 N5 N6 N7 N8",
       "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\t\tN6\t\tN7\t\tN8\r\nNEXT\r\n"},
      {"nine nodes", "N1 N2 N3 N4 N5 N6 N7 N8 N9",
       "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\t\tN6\t\tN7\t\tN8\r\n\tSCAN\tN9\r\nNEXT\r\n"},
      // Only blanks and tabs separate nodes; a control character is part of one.
      {"control character inside a node", "N1\x01N2 N3", "\tSCAN\tN1\x01N2\t\tN3\r\nNEXT\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ScanLinesFor(c.nodes));
  }
}

TEST(ScanListWriterTest, SpacingInTheNodeListMakesNoDifference) {
  const char* const kWant = "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\r\nNEXT\r\n";
  const char* const kNodes[] = {
      "N1 N2 N3 N4 N5",     "N1   N2\tN3 \t N4\t\tN5", "N1 N2 N3 N4 N5   ",
      "N1 N2 N3 N4 N5 \t ", "  \tN1 N2 N3 N4 N5",      "N1 N2 \x01N3 N4 N5",
  };
  for (const char* nodes : kNodes) {
    SCOPED_TRACE(testing::PrintToString(std::string(nodes)));
    EXPECT_EQ(kWant, ScanLinesFor(nodes));
  }
}

TEST(ScanListWriterTest, NoNodesGiveNoScanLine) {
  const char* const kNodes[] = {"", "   ", "\t \t", "\x01\x02 \x1f"};
  for (const char* nodes : kNodes) {
    SCOPED_TRACE(testing::PrintToString(std::string(nodes)));
    EXPECT_EQ("NEXT\r\n", ScanLinesFor(nodes));
  }
}

}  // namespace
}  // namespace tagmix::test
