/*
 * Checks that splitting a path gives its non-empty components in order, however separators lead,
 * trail or repeat, and that the separator set passed in decides where the cuts fall.
 */
#include "base/path_components.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tagmix::test {
namespace {

TEST(SplitPathTest, GivesTheComponentsBetweenSeparators) {
  struct Case {
    std::string_view path;
    std::string_view separators;
    std::vector<std::string_view> components;
  };
  // With "/" as the only separator, the backslash in the last path stays inside its component.
  const Case cases[] = {
      {"", kPathSeparators, {}},
      {"\\", kPathSeparators, {}},
      {"C:\\BBS\\AREAS.BBS", kPathSeparators, {"C:", "BBS", "AREAS.BBS"}},
      {"BBS/AREAS.BBS", kPathSeparators, {"BBS", "AREAS.BBS"}},
      {"\\\\BBS//\\AREAS.BBS\\", kPathSeparators, {"BBS", "AREAS.BBS"}},
      {"/home/sysop/a\\b", "/", {"home", "sysop", "a\\b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.components, SplitPath(c.path, c.separators));
  }
}

TEST(SplitPathTest, SeparatorsAreBothSlashes) {
  EXPECT_TRUE(IsPathSeparator('\\'));
  // The wide literal also requires the check to accept wchar_t.
  EXPECT_TRUE(IsPathSeparator(L'/'));
  EXPECT_FALSE(IsPathSeparator(':'));
}

}  // namespace
}  // namespace tagmix::test
