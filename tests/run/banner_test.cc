#include "run/banner.h"

#include <gtest/gtest.h>

namespace tagmix {
namespace {

// The banner names the DOS program and its version, not the package's: a
// release of the package that moves the project's version leaves it alone.
TEST(BannerTest, NamesTheDosProgramAndItsVersion) {
  EXPECT_EQ("TAGMIX v1.20 - echomail area merger for the board control file", kBannerTitle);
  EXPECT_EQ("Reads the area list and the control file, writes $BBS$.CTL", kBannerSubtitle);
}

}  // namespace
}  // namespace tagmix
