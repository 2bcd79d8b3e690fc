#include "textio/line_end_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tagmix::test {
namespace {

// The marks as the line rules define them, one byte at a time.
std::vector<std::uint64_t> MarksByRule(const std::string& padded, std::size_t words) {
  std::vector<std::uint64_t> marks(words, 0);
  for (std::size_t i = 0; i < 64 * words; ++i) {
    const char byte = padded[i + 1];
    const bool stop =
        byte == '\r' || byte == '\0' || byte == '\x1a' || (byte == '\n' && padded[i] != '\r');
    if (stop) marks[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return marks;
}

// Bytes drawn mostly from the stop bytes and their neighbours, so that CR LF
// pairs fall across every 16-, 32- and 64-byte boundary. The byte before the
// first is `before`.
std::string RandomBlock(std::mt19937& random, std::size_t words, char before) {
  const std::string alphabet = std::string("\r\n\r\n\0\x1a\t A\x8d\x0a\x0d\xff", 13);
  std::string padded(1, before);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (std::size_t i = 0; i < 64 * words; ++i) padded += alphabet[pick(random)];
  return padded;
}

// The marks made with compares no wider than `compares` while it lives, and
// with the widest there are again after.
class LimitedCompares {
 public:
  explicit LimitedCompares(MarkCompares compares) : compares_(compares) {
    LimitMarkCompares(compares);
  }
  LimitedCompares(const LimitedCompares&) = delete;
  LimitedCompares& operator=(const LimitedCompares&) = delete;
  ~LimitedCompares() { LimitMarkCompares(MarkCompares::kWide); }

  // False when the processor has no such compares: narrower ones mark then.
  bool inUse() const { return MarkComparesInUse() == compares_; }

 private:
  MarkCompares compares_;
};

constexpr MarkCompares kEveryCompares[] = {MarkCompares::kWide, MarkCompares::kNarrow,
                                           MarkCompares::kWords};

TEST(LineEndMarksTest, EveryFormOfTheMarksFollowsTheLineRules) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t words = 1 + round % 5;
    const std::string padded = RandomBlock(random, words, round % 2 == 0 ? '\r' : 'x');
    const std::vector<std::uint64_t> expected = MarksByRule(padded, words);
    for (MarkCompares compares : kEveryCompares) {
      const LimitedCompares limited(compares);
      if (!limited.inUse()) continue;
      std::vector<std::uint64_t> marks(words, 0);
      MarkLineEnds(padded.data() + 1, words, marks.data());
      EXPECT_EQ(expected, marks) << "compares " << static_cast<int>(compares);
    }
    // One byte at a time, as the end of a block is marked: the first
    // `count` bytes of a word.
    const std::size_t count = static_cast<std::size_t>(round) % 65;
    const std::uint64_t firstBits =
        count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    EXPECT_EQ(expected[0] & firstBits, MarkLineEndsOfPart(padded.data() + 1, count));
  }
}

TEST(LineEndMarksTest, AnLfAfterTheCrBeforeTheBytesIsPaired) {
  std::string padded = "\r\n" + std::string(63, 'a');
  for (MarkCompares compares : kEveryCompares) {
    const LimitedCompares limited(compares);
    if (!limited.inUse()) continue;
    SCOPED_TRACE("compares " + std::to_string(static_cast<int>(compares)));
    padded[0] = '\r';
    std::uint64_t marks = 1;
    MarkLineEnds(padded.data() + 1, 1, &marks);
    EXPECT_EQ(0u, marks);
    padded[0] = 'a';
    MarkLineEnds(padded.data() + 1, 1, &marks);
    EXPECT_EQ(1u, marks);
  }
}

}  // namespace
}  // namespace tagmix::test
