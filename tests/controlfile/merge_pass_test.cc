#include "controlfile/merge_pass.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arealist/area_list_loader.h"
#include "base/run_error.h"
#include "host/memory_host.h"
#include "support/console_text.h"
#include "support/ending_code.h"
#include "support/new_area_block.h"
#include "support/raised_code.h"
#include "support/run_scenarios.h"
#include "support/text_lines.h"
#include "textio/input_file.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

// The two names of a run, as the command line gives them.
struct Names {
  std::string areaListPath;
  std::string controlFilePath;
};

const Names kOptions{"AREAS.BBS", "BBS.CTL"};

void LoadAndMerge(const Names& names, TextIo& io) {
  RunReport report(io.console, io.files.failure(), names.areaListPath, names.controlFilePath);
  AreaTable table = LoadAreaList(report, io);
  MergeControlFile(report, table, io);
}

std::string Added(std::string_view tag) {
  return "Echo " + std::string(tag) + OnConsole(" not in BBS.CTL - Adding area\n");
}

std::string Missing(std::string_view tag) {
  return "Echo " + std::string(tag) + OnConsole(" not in AREAS.BBS\n");
}

struct Merged {
  std::optional<ErrorCode> code;
  std::string console;
  std::optional<std::string> output;
  std::size_t openHandles = 0;
};

// Loads the area list and merges the control file as a run does, reading in
// blocks of `blockSize`, and closes the files as the end of the run does.
Merged Merge(MemoryHost& host, const Names& options = kOptions,
             std::size_t blockSize = InputFile::kDefaultBlockSize) {
  Merged merged;
  {
    TextIo io(host, blockSize);
    merged.code = EndingCode(io.files, [&] { LoadAndMerge(options, io); });
  }
  merged.console = host.console();
  merged.output = host.FileContents("C:\\$BBS$.CTL");
  merged.openHandles = host.openHandleCount();
  return merged;
}

Merged Merge(const std::string& areaList, const std::string& controlFile,
             std::size_t blockSize = InputFile::kDefaultBlockSize) {
  MemoryHost host;
  host.AddFile("C:\\AREAS.BBS", areaList);
  host.AddFile("C:\\BBS.CTL", controlFile);
  return Merge(host, kOptions, blockSize);
}

// The case tables, on the control file read in blocks of the parameter's
// size. On the default block nearly every line that is only copied is taken
// with the run of lines before it, and what ends the run is decided on the
// lines in the block; on small blocks the lines do not lie whole in a block
// and each is decided after a plain read. Both must come to the same.
class MergePassAtBlockSizeTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  static std::size_t BlockSize() { return GetParam(); }
};

std::string BlockName(const ::testing::TestParamInfo<std::size_t>& block) {
  return "Block" + std::to_string(block.param);
}

INSTANTIATE_TEST_SUITE_P(Blocks, MergePassAtBlockSizeTest,
                         ::testing::Values(std::size_t{1}, std::size_t{16},
                                           InputFile::kDefaultBlockSize),
                         BlockName);

TEST_P(MergePassAtBlockSizeTest, TypicalRun) {
  MemoryHost host;
  Install(host, TypicalRun());
  Merged merged = Merge(host, kOptions, BlockSize());
  EXPECT_EQ(std::nullopt, merged.code);
  EXPECT_EQ(TypicalRunConsole(), merged.console);
  EXPECT_EQ(TypicalRunOutput(), merged.output);
  EXPECT_EQ(0u, merged.openHandles);
}

// Cases inside the message-area section: the control file is "MESSAGE AREAS",
// the section lines and "END MESSAGE SECTION"; the output is "MESSAGE AREAS",
// the expected section and "END MESSAGE SECTION".
struct SectionCase {
  const char* name;
  std::string areaLines;  // after the area list's first line
  std::string section;
  std::string wantSection;
  std::string wantReports;  // console lines after the count line
  int areaCount;
};

TEST_P(MergePassAtBlockSizeTest, SectionCases) {
  const std::string kFooFive = Lines({"C:\\FOO FOO N1 N2 N3 N4 N5"});
  const std::string kFooScan = Lines({"\tSCAN\tN1\t\tN2\t\tN3\t\tN4", "\tSCAN\tN5"});
  const std::string kFooBlock = NewAreaBlock("0020", "FOO", "C:\\FOO", kFooScan);
  const SectionCase kCases[] = {
      {"one matched area: old scan lines replaced, four nodes and one", kFooFive,
       Lines({"AREA 12", "\tECHOMAIL FOO", "\tPATH C:\\FOO", "\tSCAN OLD1", "\tSCAN OLD2",
              "END AREA"}),
       Lines({"AREA 12", "\tECHOMAIL FOO", "\tPATH C:\\FOO"}) + kFooScan + Lines({"END AREA"}), "",
       1},
      {"empty section, two new areas", Lines({"C:\\A A 1:1/1", "#C:\\B B"}), "",
       NewAreaBlock("0020", "A", "C:\\A", Lines({"\tSCAN\t1:1/1"})) +
           NewAreaBlock("0021", "B", "C:\\B", Lines({"\tSCAN"}), true),
       Added("A") + Added("B"), 2},
      {"highest area 23, three new areas in list order",
       Lines({"C:\\Z Z 1:1/3", "C:\\X X 1:1/1", "C:\\Y Y 1:1/2"}),
       Lines({"AREA 5", "END AREA", "AREA 23", "END AREA", "AREA 17", "END AREA"}),
       Lines({"AREA 5", "END AREA", "AREA 23", "END AREA", "AREA 17", "END AREA"}) +
           NewAreaBlock("0040", "Z", "C:\\Z", Lines({"\tSCAN\t1:1/3"})) +
           NewAreaBlock("0041", "X", "C:\\X", Lines({"\tSCAN\t1:1/1"})) +
           NewAreaBlock("0042", "Y", "C:\\Y", Lines({"\tSCAN\t1:1/2"})),
       Added("Z") + Added("X") + Added("Y"), 3},
      {"matched area with an empty node list keeps one bare scan line", Lines({"C:\\FOO FOO"}),
       Lines({"AREA 1", "\tECHOMAIL FOO", "\tSCAN OLD1", "\tSCAN OLD2", "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL FOO", "\tSCAN", "END AREA"}), "", 1},
      {"matched area without scan lines stays without and is seen", kFooFive,
       Lines({"AREA 1", "\tECHOMAIL FOO", "\tPATH C:\\FOO", "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL FOO", "\tPATH C:\\FOO", "END AREA"}), "", 1},
      {"scan lines before the marker are copied", kFooFive,
       Lines({"AREA 1", "\tSCAN OLD", "\tECHOMAIL FOO", "\tPATH C:\\FOO", "END AREA"}),
       Lines({"AREA 1", "\tSCAN OLD", "\tECHOMAIL FOO", "\tPATH C:\\FOO", "END AREA"}), "", 1},
      {"only the first run of scan lines is replaced", kFooFive,
       Lines({"AREA 1", "\tECHOMAIL FOO", "\tSCAN O1", "  SCAN O2", "\tPATH X", "\tSCAN O3",
              "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL FOO"}) + kFooScan +
           Lines({"\tPATH X", "\tSCAN O3", "END AREA"}),
       "", 1},
      {"a tag with trailing blanks matches nothing", kFooFive,
       Lines({"AREA 1", "\tECHOMAIL FOO  ", "\tSCAN OLD", "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL FOO  ", "\tSCAN OLD", "END AREA"}) + kFooBlock,
       Missing("FOO  ") + Added("FOO"), 1},
      // The report is four items; the console's width rule moves " not in "
      // whole to the next line when it does not fit after a long tag.
      {"the report of a long missing tag", kFooFive,
       Lines({"AREA 1", "\tECHOMAIL " + std::string(70, 'T'), "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL " + std::string(70, 'T'), "END AREA"}) + kFooBlock,
       "Echo " + std::string(70, 'T') + OnConsole("\n not in AREAS.BBS\n") + Added("FOO"), 1},
      {"tags differing in case do not match", kFooFive,
       Lines({"AREA 1", "\tECHOMAIL foo", "\tSCAN OLD", "END AREA"}),
       Lines({"AREA 1", "\tECHOMAIL foo", "\tSCAN OLD", "END AREA"}) + kFooBlock,
       Missing("foo") + Added("FOO"), 1},
      {"two control-file areas of one tag both get its nodes", kFooFive,
       Lines({"AREA 1", "ECHOMAIL FOO", "SCAN A", "END AREA", "AREA 2", "ECHOMAIL FOO", "SCAN B",
              "END AREA"}),
       Lines({"AREA 1", "ECHOMAIL FOO"}) + kFooScan +
           Lines({"END AREA", "AREA 2", "ECHOMAIL FOO"}) + kFooScan + Lines({"END AREA"}),
       "", 1},
      {"a repeated list tag matches by its first entry; the second is reported, not added",
       Lines({"C:\\P1 FOO 1:1/1", "C:\\P2 FOO 1:1/2"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "SCAN OLD", "END AREA"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "\tSCAN\t1:1/1", "END AREA"}),
       OnConsole("Echo FOO again in AREAS.BBS - Not added\n"), 2},
      {"indented keywords are recognised", kFooFive,
       Lines({"  AREA 31", " \tECHOMAIL \t FOO", "\t \tSCAN OLD", "  END AREA"}),
       Lines({"  AREA 31", " \tECHOMAIL \t FOO"}) + kFooScan + Lines({"  END AREA"}), "", 1},
      {"lines of a matched body are not examined", Lines({"C:\\FOO FOO N1", "C:\\BAR BAR N2"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "AREA 99", "ECHOMAIL BAR", "SCAN OLD", "END AREA"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "AREA 99", "ECHOMAIL BAR", "\tSCAN\tN1", "END AREA"}) +
           NewAreaBlock("0020", "BAR", "C:\\BAR", Lines({"\tSCAN\tN2"})),
       Added("BAR"), 2},
      {"list lines without a tag add nothing", Lines({"", " \t", "C:\\ONLY", "C:\\FOO FOO N1"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "SCAN OLD", "END AREA"}),
       Lines({"AREA 1", "ECHOMAIL FOO", "\tSCAN\tN1", "END AREA"}), "", 1},
      {"an empty echomail tag matches no list line", Lines({"", "C:\\FOO FOO N1"}),
       Lines(
           {"AREA 1", "ECHOMAIL FOO", "END AREA", "AREA 2", "ECHOMAIL  ", "SCAN OLD", "END AREA"}),
       Lines(
           {"AREA 1", "ECHOMAIL FOO", "END AREA", "AREA 2", "ECHOMAIL  ", "SCAN OLD", "END AREA"}),
       Missing(""), 1},
  };
  for (const SectionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Merged merged =
        Merge("header\r\n" + c.areaLines,
              Lines({"MESSAGE AREAS"}) + c.section + Lines({"END MESSAGE SECTION"}), BlockSize());
    EXPECT_EQ(std::nullopt, merged.code);
    EXPECT_EQ(Lines({"MESSAGE AREAS"}) + c.wantSection + Lines({"END MESSAGE SECTION"}),
              merged.output);
    EXPECT_EQ("TOTAL ECHOS =  " + std::to_string(c.areaCount) + OnConsole(" \n") + c.wantReports,
              merged.console);
    EXPECT_EQ(0u, merged.openHandles);
  }
}

TEST_P(MergePassAtBlockSizeTest, AreaHeaderNumbers) {
  struct Case {
    const char* header;
    std::optional<ErrorCode> code;
    const char* firstNew;  // number text of the appended block
  } const kCases[] = {
      {"AREA 0 x", std::nullopt, "0020"},
      {"AREA 7 x", std::nullopt, "0020"},
      {"AREA 10 x", std::nullopt, "0030"},
      {"AREA 0012 x", std::nullopt, "0030"},
      {"AREA 12abc x", std::nullopt, "0030"},
      {"AREA 12% x", std::nullopt, "0030"},
      {"AREA 23 x", std::nullopt, "0040"},
      {"AREA\t\t99\tx", std::nullopt, "0110"},
      {"AREA 100", std::nullopt, "0120"},
      {"AREA abc x", std::nullopt, "0020"},  // no number: 0
      {"AREA", std::nullopt, "0020"},        // no second word: 0
      {"AREA -5", std::nullopt, "0020"},     // below the highest so far
      {"AREA -1E39", std::nullopt, "0020"},  // beyond the single range, but never stored
      {"AREA -1.7976931348623157E308", std::nullopt, "0020"},  // below the largest double
      {"AREA 9999985", std::nullopt, "10000000"},
      // The next multiple of ten rounds back to the highest number itself.
      {"AREA 3.4E38", code::kOverflow, ""},
      {"AREA 1E39", code::kOverflow, ""},  // beyond the single range when stored
      {"AREA 1E400", code::kOverflow, ""},
      {"AREA 12.5%", code::kTypeMismatch, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    Merged merged =
        Merge(Lines({"header", "C:\\NEW NEW"}),
              Lines({"MESSAGE AREAS", c.header, "END MESSAGE SECTION", "TAIL"}), BlockSize());
    EXPECT_EQ(c.code, merged.code);
    if (!c.code) {
      EXPECT_EQ(Lines({"MESSAGE AREAS", c.header}) +
                    NewAreaBlock(c.firstNew, "NEW", "C:\\NEW", Lines({"\tSCAN"})) +
                    Lines({"END MESSAGE SECTION", "TAIL"}),
                merged.output);
      EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n") + Added("NEW"), merged.console);
    } else {
      // The header line is written before its number is read.
      EXPECT_EQ(Lines({"MESSAGE AREAS", c.header}), merged.output);
      EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n"), merged.console);
    }
    EXPECT_EQ(0u, merged.openHandles);
  }
}

// New areas get numbers in full and never one that an area before has: where
// single precision cannot step on, the area that would repeat a number ends
// the run with 6 before it is reported, and what came before it stays.
TEST(MergePassTest, NewAreaNumbersNeverRepeat) {
  struct Case {
    const char* header;
    std::vector<std::string> numbers;  // of the blocks written
    std::optional<ErrorCode> code;
  } const kCases[] = {
      {"AREA 9999990 x", {"10000010", "10000011", "10000012"}, std::nullopt},
      // 16,777,221 rounds to 16,777,220, the number before.
      {"AREA 16777200 x", {"16777220"}, code::kOverflow},
      // The largest single: nothing above it is left for a first new area.
      {"AREA 3.4028235E38 x", {}, code::kOverflow},
  };
  const std::vector<std::string> tags = {"ONE", "TWO", "THREE"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    Merged merged = Merge(Lines({"header", "C:\\ONE ONE", "C:\\TWO TWO", "C:\\THREE THREE"}),
                          Lines({"MESSAGE AREAS", c.header, "END MESSAGE SECTION"}));
    EXPECT_EQ(c.code, merged.code);
    std::string output = Lines({"MESSAGE AREAS", c.header});
    std::string console = OnConsole("TOTAL ECHOS =  3 \n");
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      output += NewAreaBlock(c.numbers[i], tags[i], "C:\\" + tags[i], Lines({"\tSCAN"}));
      console += Added(tags[i]);
    }
    if (!c.code) output += Lines({"END MESSAGE SECTION"});
    EXPECT_EQ(output, merged.output);
    EXPECT_EQ(console, merged.console);
  }
}

// Whole control files, for the prologue, the tail, line ends and the files
// that end too early. The area list holds FOO with one node.
TEST_P(MergePassAtBlockSizeTest, WholeFiles) {
  struct Case {
    const char* name;
    std::string control;
    std::optional<ErrorCode> code;
    std::string want;
    std::string wantReports;
  } const kCases[] = {
      {"indented section start, closing line with more on it, all seen",
       Lines({"PROLOGUE", "MESSAGE AREA", " \tMESSAGE AREAS here", "AREA 1", "ECHOMAIL FOO",
              "SCAN OLD", "END AREA", "END MESSAGE SECTION and more", "TAIL", "", "END"}),
       std::nullopt,
       Lines({"PROLOGUE", "MESSAGE AREA", " \tMESSAGE AREAS here", "AREA 1", "ECHOMAIL FOO",
              "\tSCAN\tN1", "END AREA", "END MESSAGE SECTION", "TAIL", "", "END"}),
       ""},
      {"CR alone and no end on the last line still give CR LF lines",
       "MESSAGE AREAS\rAREA 1\rECHOMAIL FOO\r\nEND AREA\rEND MESSAGE SECTION\rTAIL", std::nullopt,
       Lines(
           {"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "END AREA", "END MESSAGE SECTION", "TAIL"}),
       ""},
      {"a Ctrl-Z ends the control file and is not copied",
       "MESSAGE AREAS\r\nEND MESSAGE SECTION\r\nTAIL\r\n\x1a"
       "AFTER\r\n",
       std::nullopt,
       Lines({"MESSAGE AREAS"}) + NewAreaBlock("0020", "FOO", "C:\\FOO", Lines({"\tSCAN\tN1"})) +
           Lines({"END MESSAGE SECTION", "TAIL"}),
       Added("FOO")},
      {"ends before the section start", Lines({"PROLOGUE", "MORE"}), code::kInputPastEndOfFile,
       Lines({"PROLOGUE", "MORE"}), ""},
      {"empty control file", "", code::kInputPastEndOfFile, "", ""},
      {"ends before the section end", Lines({"MESSAGE AREAS", "AREA 1"}), code::kInputPastEndOfFile,
       Lines({"MESSAGE AREAS", "AREA 1"}), ""},
      {"ends inside a matched area before its scan lines",
       Lines({"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "PATH X"}), code::kInputPastEndOfFile,
       Lines({"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "PATH X"}), ""},
      {"ends right after the old scan lines",
       Lines({"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "SCAN OLD"}), code::kInputPastEndOfFile,
       Lines({"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "\tSCAN\tN1"}), ""},
      {"an indented closing line is no section end",
       Lines({"MESSAGE AREAS", " END MESSAGE SECTION", "TAIL"}), code::kInputPastEndOfFile,
       Lines({"MESSAGE AREAS", " END MESSAGE SECTION", "TAIL"}), ""},
      {"a closing line held after old scan lines is copied, and the section runs on",
       Lines(
           {"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "SCAN OLD", "END MESSAGE SECTION", "TAIL"}),
       code::kInputPastEndOfFile,
       Lines({"MESSAGE AREAS", "AREA 1", "ECHOMAIL FOO", "\tSCAN\tN1", "END MESSAGE SECTION",
              "TAIL"}),
       ""},
      {"LF-only line ends read as CR LF ones", "PROLOGUE\nMESSAGE AREAS\nEND MESSAGE SECTION\n",
       std::nullopt,
       Lines({"PROLOGUE", "MESSAGE AREAS"}) +
           NewAreaBlock("0020", "FOO", "C:\\FOO", "\tSCAN\tN1\r\n") +
           Lines({"END MESSAGE SECTION"}),
       Added("FOO")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Merged merged = Merge(Lines({"header", "C:\\FOO FOO N1"}), c.control, BlockSize());
    EXPECT_EQ(c.code, merged.code);
    EXPECT_EQ(c.want, merged.output);
    EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n") + c.wantReports, merged.console);
    EXPECT_EQ(0u, merged.openHandles);
  }
}

// The output is the next run's control file. A tag that fits its area list
// line may not fit the header line of its new block: at the limit the block
// reads back and a second run changes nothing; one byte more stops the first
// run before the area is reported.
TEST_P(MergePassAtBlockSizeTest, NewAreasAreReadableByTheNextRunOrRefused) {
  const std::string kControl = Lines({"MESSAGE AREAS", "END MESSAGE SECTION"});
  const std::size_t kLongestTag = InputFile::kMaxLineLength - std::string("AREA\t0020\t").size();
  const std::string longest = std::string(kLongestTag, 'T');

  Merged first = Merge(Lines({"header", " " + longest + " N1"}), kControl, BlockSize());
  ASSERT_EQ(std::nullopt, first.code);
  ASSERT_TRUE(first.output.has_value());
  Merged rerun = Merge(Lines({"header", " " + longest + " N1"}), *first.output, BlockSize());
  EXPECT_EQ(std::nullopt, rerun.code);
  EXPECT_EQ(first.output, rerun.output);
  EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n"), rerun.console);

  Merged tooLong = Merge(Lines({"header", " " + longest + "T N1"}), kControl, BlockSize());
  EXPECT_EQ(code::kIllegalFunctionCall, tooLong.code);
  EXPECT_EQ(Lines({"MESSAGE AREAS"}), tooLong.output);
  EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n"), tooLong.console);
}

// Copied lines are not kept: a control file far larger than the memory for
// text goes through as long as each of its lines fits.
TEST_P(MergePassAtBlockSizeTest, TheControlFileIsNotBoundByTextMemory) {
  MemoryHost host;
  host.SetTextMemoryLimit(64);
  host.AddFile("C:\\AREAS.BBS", Lines({"header", "C:\\FOO FOO N1"}));
  std::string area = Lines({"AREA 1", "ECHOMAIL FOO", "SCAN OLD", "END AREA"});
  std::string copied = Lines({"AREA 1", "ECHOMAIL FOO", "\tSCAN\tN1", "END AREA"});
  std::string control = Lines({"MESSAGE AREAS"});
  std::string want = control;
  for (int i = 0; i < 200; ++i) {
    control += area;
    want += copied;
  }
  control += Lines({"END MESSAGE SECTION"});
  want += Lines({"END MESSAGE SECTION"});
  host.AddFile("C:\\BBS.CTL", control);
  Merged merged = Merge(host, kOptions, BlockSize());
  EXPECT_EQ(std::nullopt, merged.code);
  EXPECT_EQ(want, merged.output);
  EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n"), merged.console);
}

TEST(MergePassTest, AMissingControlFileCreatesNoOutput) {
  MemoryHost host;
  host.AddFile("C:\\AREAS.BBS", Lines({"header", "C:\\FOO FOO N1"}));
  Merged merged = Merge(host);
  EXPECT_EQ(code::kFileNotFound, merged.code);
  EXPECT_EQ(std::nullopt, merged.output);
  EXPECT_EQ(std::vector<std::string>{}, host.created());
}

TEST(MergePassTest, TheNewControlFileAsControlFileIsRefusedAndKept) {
  MemoryHost host;
  host.AddFile("C:\\AREAS.BBS", Lines({"header", "C:\\FOO FOO N1"}));
  const std::string kControl = Lines({"MESSAGE AREAS", "END MESSAGE SECTION"});
  host.AddFile("C:\\$BBS$.CTL", kControl);
  Merged merged = Merge(host, Names{"AREAS.BBS", "$BBS$.CTL"});
  EXPECT_EQ(code::kFileAlreadyOpen, merged.code);
  EXPECT_EQ(kControl, merged.output);
  EXPECT_EQ(OnConsole("TOTAL ECHOS =  1 \n"), merged.console);
  EXPECT_EQ(0u, merged.openHandles);
}

TEST(MergePassTest, AnOldNewControlFileIsReplacedWhole) {
  MemoryHost host;
  host.AddFile("C:\\AREAS.BBS", Lines({"header"}));
  host.AddFile("C:\\BBS.CTL", Lines({"MESSAGE AREAS", "END MESSAGE SECTION"}));
  host.AddFile("C:\\$BBS$.CTL", std::string(500, 'x'));
  Merged merged = Merge(host);
  EXPECT_EQ(std::nullopt, merged.code);
  EXPECT_EQ(Lines({"MESSAGE AREAS", "END MESSAGE SECTION"}), merged.output);
  EXPECT_EQ(OnConsole("TOTAL ECHOS =  0 \n"), merged.console);
}

}  // namespace
}  // namespace tagmix::test
