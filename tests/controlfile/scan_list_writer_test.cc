/*
 * Turns node lists into scan lines and compares the exact bytes, or the error code for a line that
 * would be too long. Each test passes its node string through one helper, which builds an area
 * entry around it, so no state is shared between cases. Together they fix the grouping by four,
 * the splitting at blanks and tabs, the empty list and the length limit.
 */
#include "controlfile/scan_list_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/raised_code.h"
#include "textio/input_file.h"

namespace tagmix::test {
namespace {

// Path and tag are fixed because the cases vary only the nodes. An error raised by ScanLines
// passes through to the caller.
std::string ScanLinesFor(const std::string& nodes) {
  return ScanLines(AreaEntry{"C:\\P", "TAG", nodes}, LineEnd::kCrLf);
}

TEST(ScanListWriterTest, FourNodesALine) {
  struct Case {
    const char* name;
    const char* nodes;
    const char* want;
  } const kCases[] = {
      {"one node", "1:1/1", "\tSCAN\t1:1/1\r\n"},
      {"four nodes, one line", "N1 N2 N3 N4", "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n"},
      {"five nodes", "N1 N2 N3 N4 N5", "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\r\n"},
      {"eight nodes, no third SCAN", "N1 N2 N3 N4 N5 N6 N7 N8",
       "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\t\tN6\t\tN7\t\tN8\r\n"},
      {"nine nodes", "N1 N2 N3 N4 N5 N6 N7 N8 N9",
       "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\t\tN6\t\tN7\t\tN8\r\n\tSCAN\tN9\r\n"},
      // Only blanks and tabs separate nodes; a control character is part of one.
      {"control character inside a node", "N1\x01N2 N3", "\tSCAN\tN1\x01N2\t\tN3\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ScanLinesFor(c.nodes));
  }
}

// In the last list the control character leads its node and is dropped, unlike one between other
// characters of a node, which stays.
TEST(ScanListWriterTest, SpacingInTheNodeListMakesNoDifference) {
  const char* const kWant = "\tSCAN\tN1\t\tN2\t\tN3\t\tN4\r\n\tSCAN\tN5\r\n";
  const char* const kNodes[] = {
      "N1 N2 N3 N4 N5",     "N1   N2\tN3 \t N4\t\tN5", "N1 N2 N3 N4 N5   ",
      "N1 N2 N3 N4 N5 \t ", "  \tN1 N2 N3 N4 N5",      "N1 N2 \x01N3 N4 N5",
  };
  for (const char* nodes : kNodes) {
    SCOPED_TRACE(testing::PrintToString(std::string(nodes)));
    EXPECT_EQ(kWant, ScanLinesFor(nodes));
  }
}

// Pieces made only of control characters count as no node, so they too leave the bare line.
TEST(ScanListWriterTest, NoNodesGiveOneBareScanLine) {
  const char* const kNodes[] = {"", "   ", "\t \t", "\x01\x02 \x1f"};
  for (const char* nodes : kNodes) {
    SCOPED_TRACE(testing::PrintToString(std::string(nodes)));
    EXPECT_EQ("\tSCAN\r\n", ScanLinesFor(nodes));
  }
}

// Every scan line must be readable as a line by the next run: at most 32,766
// bytes, its "\tSCAN" and tabs included.
TEST(ScanListWriterTest, AScanLineLongerThanALineCanBeIsRefused) {
  const std::string kSmall = " b c d";  // three more nodes: five tabs, three bytes
  // "\tSCAN\t" takes 6 bytes, so one node may have 32,760. With four nodes, 6 + 32,751 + three
  // pairs of tabs + 3 is again 32,766.
  struct Case {
    const char* name;
    std::string nodes;
    std::optional<ErrorCode> code;
  } const kCases[] = {
      {"one node, at the limit", std::string(32760, 'a'), std::nullopt},
      {"one node, one past", std::string(32761, 'a'), code::kIllegalFunctionCall},
      {"four nodes, at the limit", std::string(32751, 'a') + kSmall, std::nullopt},
      {"four nodes, one past", std::string(32752, 'a') + kSmall, code::kIllegalFunctionCall},
      {"the second line one past", "w x y z " + std::string(32761, 'a'),
       code::kIllegalFunctionCall},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string lines;
    EXPECT_EQ(c.code, RaisedCode([&] { lines = ScanLinesFor(c.nodes); }));
    if (!c.code) {
      // Both accepted cases give a single line exactly at the limit; the 2 is its CR LF, which the
      // limit does not count.
      EXPECT_EQ(InputFile::kMaxLineLength + 2, lines.size());
      EXPECT_TRUE(lines.ends_with("\r\n"));
    }
  }
}

}  // namespace
}  // namespace tagmix::test
