/*
 * Checks how wide values are narrowed to single precision and to 16-bit integers, and when that
 * raises the overflow code. The table tests keep accepted and raising values apart, so the edges
 * of a range are probed from both sides. The last test chains the wide check and the store as an
 * expression would use them.
 */
#include "base/single_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "base/run_error.h"
#include "support/raised_code.h"

namespace tagmix::test {
namespace {

constexpr Wide kInfinity = std::numeric_limits<Wide>::infinity();
constexpr Wide kNaN = std::numeric_limits<Wide>::quiet_NaN();

TEST(SingleNumberTest, StoreSingleRoundsToNearestSingle) {
  struct Case {
    const char* name;
    Wide value;
    float want;
  };
  // Results are compared exactly. 16777217 is 2^24 + 1, halfway between the singles 16777216 and
  // 16777218, and goes to the one with the even significand; adding 0.001 breaks the tie upward. A
  // value too small for a single becomes 0 without an error.
  const Case kCases[] = {
      {"zero", 0, 0.0f},
      {"integer", 40, 40.0f},
      {"tenth", 0.1L, 0.1f},
      {"tie goes to even", 16777217.0L, 16777216.0f},
      {"above tie", 16777217.0L + 0.001L, 16777218.0f},
      {"largest single", FLT_MAX, FLT_MAX},
      // Less than half a unit past the largest single still rounds back to it.
      {"just past largest", static_cast<Wide>(FLT_MAX) * (1 + 0x1p-25L), FLT_MAX},
      {"negative largest", -static_cast<Wide>(FLT_MAX), -FLT_MAX},
      {"smallest subnormal", 0x1p-149L, 0x1p-149f},
      {"underflow", 1e-50L, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, StoreSingle(c.value));
  }
}

TEST(SingleNumberTest, StoreSingleRaisesOverflowBeyondSingleRange) {
  // NaN needs its own entry because ordered comparisons with it are false: a check that only asks
  // whether the value is above the limit would let it through.
  const Wide kBeyond[] = {
      static_cast<Wide>(FLT_MAX) * (1 + 0x1p-24L),  // exactly half a unit past: rounds away
      1e39L,
      -1e39L,
      kInfinity,
      -kInfinity,
      kNaN,
  };
  for (Wide value : kBeyond) {
    SCOPED_TRACE(static_cast<double>(value));
    EXPECT_EQ(code::kOverflow, RaisedCode([&] { StoreSingle(value); }));
  }
}

TEST(SingleNumberTest, CheckedWideRaisesOverflowOnlyWhenNotFinite) {
  // FLT_MAX squared, about 1.2e77, is far outside the single range yet must come back unchanged,
  // because only finiteness counts here.
  const Wide kFinite[] = {0, -1, static_cast<Wide>(FLT_MAX) * FLT_MAX, LDBL_MAX, LDBL_TRUE_MIN};
  for (Wide value : kFinite) {
    SCOPED_TRACE(static_cast<double>(value));
    EXPECT_EQ(value, CheckedWide(value));
  }
  const Wide kNotFinite[] = {kInfinity, -kInfinity, kNaN, LDBL_MAX * 2};
  for (Wide value : kNotFinite) {
    SCOPED_TRACE(static_cast<double>(value));
    EXPECT_EQ(code::kOverflow, RaisedCode([&] { CheckedWide(value); }));
  }
}

TEST(SingleNumberTest, ToInteger16RoundsHalfToEven) {
  struct Case {
    float value;
    std::int16_t want;
  };
  // The range applies to the rounded result: -32768.5 is a tie that goes to the even -32768 and is
  // accepted. 0.49999997f is the largest single below 0.5; adding 0.5 in single precision and
  // truncating would give 1.
  const Case kCases[] = {
      {0.0f, 0},         {0.5f, 0},         {1.5f, 2},           {2.5f, 2},           {-0.5f, 0},
      {-1.5f, -2},       {-2.5f, -2},       {0.49999997f, 0},    {12.7f, 13},         {-12.7f, -13},
      {32767.0f, 32767}, {32767.4f, 32767}, {-32768.0f, -32768}, {-32768.5f, -32768},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.want, ToInteger16(c.value));
  }
}

TEST(SingleNumberTest, ToInteger16RaisesOverflowOutsideItsRange) {
  // 32767.5 ties to the even 32768, one past the top; -32768.6 rounds to -32769, one past the
  // bottom.
  const float kOutside[] = {32767.5f,
                            32768.0f,
                            -32768.6f,
                            -32769.0f,
                            1e10f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (float value : kOutside) {
    SCOPED_TRACE(value);
    EXPECT_EQ(code::kOverflow, RaisedCode([&] { ToInteger16(value); }));
  }
}

TEST(SingleNumberTest, FloorIsTheGreatestIntegerNotAbove) {
  struct Case {
    Wide value;
    Wide want;
  };
  // -2.5 tells floor from truncation, which would give -2.
  const Case kCases[] = {{2.5L, 2}, {-2.5L, -3}, {7, 7}, {-7, -7}, {0.1L, 0}, {1e30L, 1e30L}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    EXPECT_EQ(c.want, Floor(c.value));
  }
}

TEST(SingleNumberTest, ExpressionsAreWorkedOutWideAndRoundedWhenStored) {
  // In single precision each step of 1 would be lost above 2^24; wide keeps both.
  const Wide big = 16777216.0f;
  EXPECT_EQ(16777218.0f, StoreSingle(big + 1 + 1));
  // A wide intermediate may leave the single range as long as the stored value is back in it.
  const Wide large = 3e38f;
  // The sum, about 6e38, is above the single limit of about 3.4e38 but finite in wide, so
  // subtracting brings back 3e38.
  EXPECT_EQ(3e38f, StoreSingle(CheckedWide(large + large) - large));
  EXPECT_EQ(code::kOverflow, RaisedCode([&] { StoreSingle(CheckedWide(large + large)); }));
}

}  // namespace
}  // namespace tagmix::test
