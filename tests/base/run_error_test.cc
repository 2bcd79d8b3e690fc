#include "base/run_error.h"

#include <gtest/gtest.h>

#include "support/expected_texts.h"

namespace tagmix::test {
namespace {

TEST(RunErrorTest, CarriesItsCodeAndStandardText) {
  try {
    RaiseRunError(code::kDiskFull);
    FAIL() << "RaiseRunError returned";
  } catch (const RunError& error) {
    EXPECT_EQ(code::kDiskFull, error.code());
    EXPECT_EQ(ExpectedStandardText(code::kDiskFull), std::string_view(error.what()));
  }
  EXPECT_EQ(ExpectedStandardText(code::kPathFileAccessError),
            StandardText(code::kPathFileAccessError));
  EXPECT_EQ("", StandardText(ErrorCode{200}));
}

// The general report prints these texts as they stand, byte for byte; every
// other code has none.
TEST(RunErrorTest, EveryCodeHasItsStandardText) {
  ASSERT_FALSE(StandardTexts().empty());
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ExpectedStandardText(static_cast<std::int16_t>(code)),
              StandardText(ErrorCode{static_cast<std::int16_t>(code)}));
  }
}

}  // namespace
}  // namespace tagmix::test
