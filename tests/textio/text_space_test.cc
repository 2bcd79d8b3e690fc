/*
 * Tests a limit of 10 at its edge: a total of 10 passes, 11 raises 14.
 */
#include "textio/text_space.h"

#include <gtest/gtest.h>

#include "support/raised_code.h"

namespace tagmix::test {
namespace {

TEST(TextSpaceTest, RaisesOutOfStringSpaceOnlyPastTheLimit) {
  TextSpace space(10);
  space.Reserve(6);
  EXPECT_EQ(0, RaisedCode([&] { space.Check(4); }));
  EXPECT_EQ(14, RaisedCode([&] { space.Check(5); }));
  EXPECT_EQ(14, RaisedCode([&] { space.Reserve(5); }));
  // The checks and the refused Reserve(5) added nothing, so 4 more still fit exactly.
  EXPECT_EQ(6u, space.used());
  EXPECT_EQ(0, RaisedCode([&] { space.Reserve(4); }));
  EXPECT_EQ(10u, space.used());
  EXPECT_EQ(14, RaisedCode([&] { space.Check(1); }));
}

}  // namespace
}  // namespace tagmix::test
