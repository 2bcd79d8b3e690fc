/*
 * Raises a run error and checks that the caught exception keeps its code and text, while
 * StandardText gives an empty text for 200.
 */
#include "run/run_error.h"

#include <gtest/gtest.h>

namespace tagmix {
namespace {

TEST(RunErrorTest, CarriesItsCodeAndStandardText) {
  try {
    RaiseRunError(code::kDiskFull);
    FAIL() << "RaiseRunError returned";
  } catch (const RunError& error) {
    EXPECT_EQ(code::kDiskFull, error.code());
    EXPECT_STREQ("Disk full", error.what());
  }
  EXPECT_EQ("Path/File access error", StandardText(code::kPathFileAccessError));
  EXPECT_EQ("", StandardText(200));
}

}  // namespace
}  // namespace tagmix
