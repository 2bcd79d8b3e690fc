#include "arealist/area_list_loader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "base/run_error.h"
#include "host/memory_host.h"
#include "support/console_text.h"
#include "support/ending_code.h"
#include "support/raised_code.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

const std::string kAreaListName = "AREAS.BBS";
const std::string kControlFileName = "BBS.CTL";
constexpr const char* kAreaListPath = "C:\\AREAS.BBS";

// The table as text, one entry a line: path, tag and nodes between "|", then
// "pass" for a pass-through entry and "seen" for a seen one.
std::string Describe(const AreaTable& table) {
  std::string out;
  for (int number = 1; number <= table.count(); ++number) {
    const AreaEntry& entry = table.entry(number);
    out += entry.path + "|" + entry.tag + "|" + entry.nodes + "|";
    if (entry.passThrough) out += "pass";
    if (entry.seen) out += "seen";
    out += "\n";
  }
  return out;
}

std::string AreaLines(int count) {
  std::string out = "header\r\n";
  for (int i = 1; i <= count; ++i) out += "D T" + std::to_string(i) + "\r\n";
  return out;
}

// What one load left behind. Either `table` or `code` is set: the table when the loader returned,
// the code when it raised.
struct Loaded {
  std::optional<AreaTable> table;
  std::optional<ErrorCode> code;
  std::string console;
  std::size_t openHandles = 0;
};

Loaded Load(MemoryHost& host) {
  TextIo io(host);
  Loaded loaded;
  loaded.code = EndingCode(io.files, [&] {
    RunReport report(io.console, io.files.failure(), kAreaListName, kControlFileName);
    loaded.table = LoadAreaList(report, io);
  });
  loaded.console = host.console();
  loaded.openHandles = host.openHandleCount();
  return loaded;
}

Loaded Load(const std::string& bytes) {
  MemoryHost host;
  host.AddFile(kAreaListPath, bytes);
  return Load(host);
}

TEST(AreaListLoaderTest, LineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string want;  // Describe() of the table
  } const kCases[] = {
      {"first line is skipped even when it looks like an area",
       "C:\\MAIL\\X X 1:1/1\r\nC:\\MAIL\\A A\r\n", "C:\\MAIL\\A|A||\n"},
      {"remarks and dash lines anywhere after line 1",
       "hdr\r\n;comment\r\n-dash\r\nD T N\r\n;\r\n-\r\n", "D|T|N|\n"},
      {"lines without a tag are no areas", "hdr\r\n\r\n \t \r\nC:\\ONLY\r\nC:\\ONLY \t\r\nD T\r\n",
       "D|T||\n"},
      {"path, tag and two nodes", "hdr\r\nC:\\MAIL\\FOO FOO.ECHO 1:100/1 1:100/2\r\n",
       "C:\\MAIL\\FOO|FOO.ECHO|1:100/1 1:100/2|\n"},
      {"tabs and runs of separators; inner and trailing blanks of the nodes stay",
       "hdr\r\nD\t \tT \t 1:1/1  \t2:2/2  \r\n", "D|T|1:1/1  \t2:2/2  |\n"},
      {"control characters inside the tag belong to it", "hdr\r\nD T\x01\x02N\r\n",
       "D|T\x01\x02N||\n"},
      {"control characters between tag and nodes are trimmed", "hdr\r\nD T \x01N\r\n", "D|T|N|\n"},
      {"a blank-led line has an empty path", "hdr\r\n  FOO 1:2/3\r\n", "|FOO|1:2/3|\n"},
      {"a tab-led line has an empty path", "hdr\r\n\tFOO\r\n", "|FOO||\n"},
      {"duplicate tags make two entries", "hdr\r\nP1 T 1:1/1\r\nP2 T 2:2/2\r\n",
       "P1|T|1:1/1|\nP2|T|2:2/2|\n"},
      {"a last line without line end", "hdr\r\nD T", "D|T||\n"},
      {"only the first line", "C:\\X X\r\n", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = Load(c.file);
    ASSERT_EQ(std::nullopt, loaded.code);
    EXPECT_EQ(c.want, Describe(*loaded.table));
    EXPECT_EQ(0u, loaded.openHandles);
  }
}

// A "#" in front of the path marks a pass-through area, and so does a path
// of "P" alone, as some exporters write one; the mark is not part of the
// path. Only the first character, and only the whole path "P", count.
TEST(AreaListLoaderTest, APassThroughMarkIsTakenOffThePath) {
  struct Case {
    const char* path;
    const char* want;  // Describe() of the one entry
  } const kCases[] = {
      {"#C:\\ECHO", "C:\\ECHO|T|N|pass\n"},
      {"#", "|T|N|pass\n"},
      {"P", "|T|N|pass\n"},
      {"#P", "P|T|N|pass\n"},
      {"p", "p|T|N|\n"},
      {"PP", "PP|T|N|\n"},
      {"P:\\ECHO", "P:\\ECHO|T|N|\n"},
      {"C:\\P", "C:\\P|T|N|\n"},
      {"$C:\\ECHO", "$C:\\ECHO|T|N|\n"},
      {"!C:\\ECHO", "!C:\\ECHO|T|N|\n"},
      {"##C:\\ECHO", "#C:\\ECHO|T|N|pass\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    Loaded loaded = Load("hdr\r\n" + std::string(c.path) + " T N\r\n");
    ASSERT_EQ(std::nullopt, loaded.code);
    EXPECT_EQ(c.want, Describe(*loaded.table));
  }
}

// The header takes no number, so A is 1 and the two T entries are 2 and 3. The search for "t"
// shows that case counts.
TEST(AreaListLoaderTest, DuplicateTagsFindTheFirst) {
  Loaded loaded = Load("hdr\r\nP1 A\r\nP2 T\r\nP3 T\r\n");
  ASSERT_EQ(std::nullopt, loaded.code);
  EXPECT_EQ(2, loaded.table->FindTag("T"));
  EXPECT_EQ(0, loaded.table->FindTag("t"));
}

TEST(AreaListLoaderTest, CountLineAndLimits) {
  struct Case {
    const char* name;
    int areas;
    std::optional<ErrorCode> code;
    std::string console;
  } const kCases[] = {
      {"none", 0, std::nullopt, OnConsole("TOTAL ECHOS =  0 \n")},
      {"twelve", 12, std::nullopt, OnConsole("TOTAL ECHOS =  12 \n")},
      {"the most the table holds", 16382, std::nullopt, OnConsole("TOTAL ECHOS =  16382 \n")},
      {"one more than the table holds", 16383, code::kSubscriptOutOfRange, ""},
      {"the largest 16-bit count", 32767, code::kSubscriptOutOfRange, ""},
      {"beyond 16 bits", 32768, code::kOverflow, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = Load(AreaLines(c.areas));
    EXPECT_EQ(c.code, loaded.code);
    EXPECT_EQ(c.console, loaded.console);
    EXPECT_EQ(0u, loaded.openHandles);
    if (!c.code) {
      ASSERT_EQ(c.areas, loaded.table->count());
      if (c.areas > 0) {
        EXPECT_EQ("T1", loaded.table->entry(1).tag);
        EXPECT_EQ("T" + std::to_string(c.areas), loaded.table->entry(c.areas).tag);
      }
    }
  }
}

TEST(AreaListLoaderTest, FailuresOfTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no such file
    std::optional<ErrorCode> code;
  } const kCases[] = {
      {"empty file", std::string(), code::kInputPastEndOfFile},
      {"Ctrl-Z first",
       std::string("\x1a"
                   "hdr\r\nD T\r\n"),
       code::kInputPastEndOfFile},
      {"missing file", std::nullopt, code::kFileNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    if (c.file) host.AddFile(kAreaListPath, *c.file);
    Loaded loaded = Load(host);
    EXPECT_EQ(c.code, loaded.code);
    EXPECT_EQ("", loaded.console);
    EXPECT_EQ(0u, loaded.openHandles);
  }
}

// The entries are kept in text memory, loaded after the count line.
TEST(AreaListLoaderTest, TextMemoryHoldsTheEntries) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::string file;
    std::optional<ErrorCode> code;
    std::string console;
    std::optional<std::string> want;  // Describe() of the table; none when it failed
  } const kCases[] = {
      // The mark is not kept, so it takes no text memory: the first entry
      // keeps 6 bytes of the 9, which leaves room for the 3 of the next line.
      {"a pass-through mark takes no text memory", 9, "h\r\n#DDDD T N\r\nE U\r\n", std::nullopt,
       OnConsole("TOTAL ECHOS =  2 \n"), "DDDD|T|N|pass\nE|U||\n"},
      // Each line fits on its own, but not once the entries before it are kept.
      {"entries that do not fit fail after the count", 20,
       "h\r\nPATH1 TAG1 N1\r\nPATH2 TAG2 N2\r\nPATH3 TAG3 N3\r\n", code::kOutOfStringSpace,
       OnConsole("TOTAL ECHOS =  3 \n"), std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetTextMemoryLimit(c.limit);
    host.AddFile(kAreaListPath, c.file);
    Loaded loaded = Load(host);
    EXPECT_EQ(c.code, loaded.code);
    EXPECT_EQ(c.console, loaded.console);
    EXPECT_EQ(0u, loaded.openHandles);
    std::optional<std::string> got;
    if (loaded.table) got = Describe(*loaded.table);
    EXPECT_EQ(c.want, got);
  }
}

// A host whose area list is rewritten between the counting and the loading
// pass.
class ChangingListHost : public MemoryHost {
 public:
  std::string changed;
  // The first opening sees the original list; the second replaces it before passing the call on,
  // so the loading pass reads `changed`.
  OpenResult OpenForReading(const std::string& fullPath) override {
    if (++opens_ == 2) AddFile(kAreaListPath, changed);
    return MemoryHost::OpenForReading(fullPath);
  }

 private:
  int opens_ = 0;
};

TEST(AreaListLoaderTest, AListThatChangesBetweenThePassesStopsTheRun) {
  struct Case {
    const char* name;
    std::string changed;
    std::optional<ErrorCode> code;
  } const kCases[] = {
      // The table has no room for the new area.
      {"gains an area", AreaLines(3), code::kSubscriptOutOfRange},
      // The entry left empty would be appended as an empty area.
      {"loses an area", AreaLines(1), code::kSubscriptOutOfRange},
      {"loses every area", AreaLines(0), code::kSubscriptOutOfRange},
      // No first line to skip: the same failure as an empty file.
      {"becomes empty", "", code::kInputPastEndOfFile},
      {"the same areas, written again", "other header\r\nQ T1\r\n; new remark\r\nQ T2\r\n",
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ChangingListHost host;
    host.AddFile(kAreaListPath, AreaLines(2));
    host.changed = c.changed;
    Loaded loaded = Load(host);
    EXPECT_EQ(c.code, loaded.code);
    EXPECT_EQ(OnConsole("TOTAL ECHOS =  2 \n"), loaded.console);
    EXPECT_EQ(0u, loaded.openHandles);
  }
}

}  // namespace
}  // namespace tagmix::test
