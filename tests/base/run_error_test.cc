#include "base/run_error.h"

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
  EXPECT_EQ("", StandardText(ErrorCode{200}));
}

// The general report prints these texts as they stand, byte for byte.
TEST(RunErrorTest, EveryCodeHasItsStandardText) {
  struct Case {
    std::int16_t code;
    const char* text;
  };
  const Case cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {0, ""},
      {1, ""},
      {255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.text, StandardText(ErrorCode{c.code}));
  }
}

}  // namespace
}  // namespace tagmix
