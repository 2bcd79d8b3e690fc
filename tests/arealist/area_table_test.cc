/*
 * Checks a table of numbered entries, above all its lookup by tag, which must give the lowest
 * number carrying the tag, or 0 when there is none. Tables are filled through Set in scripted
 * orders, then each lookup is compared both with a literal number and with a plain scan of the
 * same table. Size limits are probed through the error code that construction raises.
 */
#include "arealist/area_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/raised_code.h"

namespace tagmix::test {
namespace {

// Entry numbers start at 1, which leaves 0 free to mean no match. The comparison is exact, so "a"
// does not find "A".
int LinearSearch(const AreaTable& table, std::string_view tag) {
  for (int number = 1; number <= table.count(); ++number) {
    if (table.entry(number).tag == tag) return number;
  }
  return 0;
}

Raised CodeOfMaking(int count) {
  return RaisedCode([&] { AreaTable table(count); });
}

TEST(AreaTableTest, SizeLimits) {
  EXPECT_EQ(16382, AreaTable(16382).count());
  EXPECT_EQ(0, AreaTable(0).count());
  EXPECT_EQ(code::kSubscriptOutOfRange, CodeOfMaking(16383));
  EXPECT_EQ(code::kSubscriptOutOfRange, CodeOfMaking(-1));
}

TEST(AreaTableTest, FreshEntriesAreEmptyAndUnseen) {
  AreaTable table(2);
  EXPECT_EQ("", table.entry(2).path);
  EXPECT_EQ("", table.entry(2).tag);
  EXPECT_EQ("", table.entry(2).nodes);
  EXPECT_FALSE(table.entry(2).seen);
  EXPECT_FALSE(table.entry(2).passThrough);
  // Both unset entries carry the empty tag, so the lower number wins; a table without entries has
  // nothing to match.
  EXPECT_EQ(1, table.FindTag(""));
  EXPECT_EQ(0, AreaTable(0).FindTag(""));
}

struct Step {
  int number;
  const char* tag;
};

struct IndexCase {
  const char* name;
  int count;
  std::vector<Step> steps;
  std::vector<std::pair<const char*, int>> want;  // tag, lowest number carrying it
};

TEST(AreaTableTest, FindTagGivesTheLowestNumberLikeASearchFromOne) {
  const IndexCase kCases[] = {
      {"filled in order, duplicates",
       5,
       {{1, "A"}, {2, "B"}, {3, "A"}, {4, "C"}, {5, "B"}},
       {{"A", 1}, {"B", 2}, {"C", 4}, {"a", 0}, {"", 0}, {"A ", 0}}},
      {"partly filled keeps the empty tag of the rest",
       4,
       {{1, "A"}, {2, "B"}},
       {{"A", 1}, {"B", 2}, {"", 3}}},
      {"empty tags loaded", 3, {{1, "A"}, {2, ""}, {3, ""}}, {{"A", 1}, {"", 2}}},
      {"filled backwards",
       4,
       {{4, "A"}, {3, "A"}, {2, "B"}, {1, "B"}},
       {{"A", 3}, {"B", 1}, {"", 0}}},
      {"replaced tag moves to the next holder",
       4,
       {{1, "A"}, {2, "B"}, {3, "A"}, {4, "A"}, {1, "C"}, {3, "D"}},
       {{"A", 4}, {"C", 1}, {"D", 3}, {"B", 2}}},
      {"replaced last holder leaves no trace",
       2,
       {{1, "A"}, {2, "B"}, {2, "C"}},
       {{"B", 0}, {"C", 2}, {"", 0}}},
  };
  for (const IndexCase& c : kCases) {
    SCOPED_TRACE(c.name);
    AreaTable table(c.count);
    // Steps run in order and may hit a number twice, the later entry replacing the earlier. With A
    // at 1, 3 and 4, setting 1 to C and 3 to D leaves 4 as the lowest A.
    for (const Step& step : c.steps) table.Set(step.number, AreaEntry{"D", step.tag, "N"});
    for (const auto& [tag, number] : c.want) {
      SCOPED_TRACE(tag);
      EXPECT_EQ(number, table.FindTag(tag));
      EXPECT_EQ(LinearSearch(table, tag), table.FindTag(tag));
    }
  }
}

TEST(AreaTableTest, SetStoresEveryField) {
  AreaTable table(1);
  // Both flags are true because a fresh entry has them false, so a flag that Set dropped would
  // show.
  table.Set(1, AreaEntry{"C:\\ECHO\\FOO", "FOO", "1:1/1 1:1/2 ", true, true});
  EXPECT_EQ("C:\\ECHO\\FOO", table.entry(1).path);
  EXPECT_EQ("FOO", table.entry(1).tag);
  EXPECT_EQ("1:1/1 1:1/2 ", table.entry(1).nodes);
  EXPECT_TRUE(table.entry(1).passThrough);
  EXPECT_TRUE(table.entry(1).seen);
}

}  // namespace
}  // namespace tagmix::test
