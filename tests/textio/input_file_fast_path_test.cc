// The fast paths of InputFile (a line handed out where it stands in the
// block, and runs of lines taken as they would be written back, in CR LF or
// in LF text) against the plain line reader, on random bytes at every small
// block size: whatever mix of reads a reader makes, it gets the same lines
// and the same end.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_end.h"
#include "base/run_error.h"
#include "host/memory_host.h"
#include "textio/file_table.h"
#include "textio/input_file.h"
#include "textio/line_end_marks.h"

namespace tagmix {

// The compares by name, in test listings.
inline void PrintTo(MarkCompares compares, std::ostream* out) {
  *out << (compares == MarkCompares::kWide ? "wide" : "narrow");
}

}  // namespace tagmix

namespace tagmix::test {
namespace {

// What a reader gets from a file: its lines, then the code of the read that
// fails (62 past the last line, or the code a line raises in its place).
struct Delivery {
  std::vector<std::string> lines;
  std::optional<ErrorCode> end;
};

// Where two deliveries first part, told short enough to read; empty when
// they agree.
std::string FirstDifference(const Delivery& want, const Delivery& got) {
  auto shown = [](const std::string& line) {
    return std::to_string(line.size()) + " bytes \"" + line.substr(0, 40) + "\"";
  };
  for (std::size_t i = 0; i < want.lines.size() || i < got.lines.size(); ++i) {
    if (i == want.lines.size()) return "line " + std::to_string(i) + " is one too many";
    if (i == got.lines.size()) return "line " + std::to_string(i) + " is missing";
    if (want.lines[i] != got.lines[i]) {
      return "line " + std::to_string(i) + ": want " + shown(want.lines[i]) + ", got " +
             shown(got.lines[i]);
    }
  }
  auto number = [](std::optional<ErrorCode> code) { return code ? CodeNumber(*code) : 0; };
  if (want.end != got.end) {
    return "end: want " + std::to_string(number(want.end)) + ", got " +
           std::to_string(number(got.end));
  }
  return "";
}

// The lines that a run taken as the merge copies must stop at.
bool IsOrdinary(std::string_view line) { return !line.starts_with('X'); }

// Random bytes, heavy in what the line rules look at: CR, LF, CR LF, LF CR,
// NUL and, now and then, Ctrl-Z; ordinary runs short and across the 16-,
// 32- and 64-byte steps of the scans; lines that IsOrdinary refuses. With
// `longLines`, lines about the 32,766-byte limit as well, some with NULs in
// them, which take no room.
std::string RandomBytes(std::mt19937& random, std::size_t pieces, bool longLines) {
  static const std::string_view kEnds[] = {"\r", "\n", "\r\n", "\r\n", "\r\n", "\n\r", "\r\r\n"};
  static const std::string_view kOrdinary = "abcXYZ \t\x80\xff";
  std::string bytes;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const auto kind = random() % 100;
    if (kind < 40) {
      bytes += kEnds[random() % std::size(kEnds)];
    } else if (kind < 45) {
      bytes += '\0';
    } else if (kind < 50) {
      bytes += 'X';
    } else if (kind == 50 && random() % 4 == 0) {
      bytes += '\x1a';
    } else if (kind < 90) {
      for (auto n = random() % 20; n != 0; --n) {
        bytes += kOrdinary[random() % kOrdinary.size()];
      }
    } else if (kind < 97 || !longLines) {
      bytes.append(40 + random() % 160, static_cast<char>('a' + random() % 26));
    } else {
      // Two bytes short of the limit to one past it, counted without NULs.
      const std::size_t length = InputFile::kMaxLineLength - 2 + random() % 4;
      std::string line(length, 'L');
      for (auto nuls = random() % 3; nuls != 0; --nuls) {
        line.insert(random() % line.size(), 1, '\0');
      }
      bytes += line;
    }
  }
  return bytes;
}

class Reader {
 public:
  // Runs are taken as a file whose lines end in `written` would take them.
  Reader(const std::string& bytes, std::size_t blockSize, std::size_t textRoom,
         LineEnd written = LineEnd::kCrLf)
      : files_(host_, blockSize), space_(textRoom), written_(written) {
    host_.AddFile("C:\\IN.TXT", bytes);
    input_ = &files_.OpenInput(1, "IN.TXT");
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Line after line with ReadLine, until a read fails.
  Delivery ReadPlainly() {
    Delivery got;
    try {
      for (std::string line;;) {
        input_->ReadLine(line, space_);
        got.lines.push_back(line);
      }
    } catch (const RunError& error) {
      got.end = error.code();
    }
    return got;
  }

  // As the merge copies: a run of lines before every line, and that line
  // read as a view, until a read fails.
  Delivery ReadAsTheMergeCopies() {
    Delivery got;
    try {
      for (;;) {
        TakeRun(got);
        got.lines.emplace_back(input_->ReadLineView(space_));
      }
    } catch (const RunError& error) {
      got.end = error.code();
    }
    return got;
  }

  // A random mix, drawn from `seed`, of what the loaders and the merge do:
  // AtEnd, ReadLine, ReadLineView and TakeOrdinaryLines, until a read fails.
  Delivery ReadMixed(std::uint32_t seed) {
    std::mt19937 choose(seed);
    Delivery got;
    try {
      std::string line;
      for (;;) {
        switch (choose() % 5) {
          case 0:
            input_->ReadLine(line, space_);
            got.lines.push_back(line);
            break;
          case 1:
          case 2:
            got.lines.emplace_back(input_->ReadLineView(space_));
            break;
          case 3:
            TakeRun(got);
            break;
          default:
            // Past the last line, the next read must fail with 62.
            if (input_->AtEnd()) input_->ReadLine(line, space_);
            break;
        }
      }
    } catch (const RunError& error) {
      got.end = error.code();
    }
    return got;
  }

 private:
  // A run must be whole lines, each the line's bytes and the line end it is
  // written with, none of them one that IsOrdinary refuses.
  void TakeRun(Delivery& got) {
    std::string_view run = input_->TakeOrdinaryLines(space_, written_, IsOrdinary);
    const std::string_view lineEnd = LineEndBytes(written_);
    while (!run.empty()) {
      const std::size_t end = run.find(lineEnd);
      if (end == std::string_view::npos) {
        ADD_FAILURE() << "a run ends inside a line";
        return;
      }
      const std::string_view line = run.substr(0, end);
      EXPECT_TRUE(IsOrdinary(line)) << "a run holds a line the predicate refuses";
      got.lines.emplace_back(line);
      run.remove_prefix(end + lineEnd.size());
    }
  }

  MemoryHost host_;
  FileTable files_;
  TextSpace space_;
  LineEnd written_;
  InputFile* input_ = nullptr;
};

// Small blocks, every size about the 16-, 32- and 64-byte steps, and the
// default.
std::vector<std::size_t> BlockSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 129; ++size) sizes.push_back(size);
  sizes.push_back(InputFile::kDefaultBlockSize);
  return sizes;
}

// Run once with the widest compares the processor has to mark line ends,
// once with the 16-byte ones every processor has.
class InputFileFastPathTest : public ::testing::TestWithParam<MarkCompares> {
 protected:
  void SetUp() override {
    UseNarrowMarkCompares(GetParam() == MarkCompares::kNarrow);
    if (GetParam() == MarkCompares::kWide && MarkComparesInUse() != MarkCompares::kWide) {
      GTEST_SKIP() << "this processor has no 32-byte compares; the narrow run covers it";
    }
    ASSERT_EQ(GetParam(), MarkComparesInUse());
  }
  void TearDown() override { UseNarrowMarkCompares(false); }

  // Every block size on the bytes: the plain reader, the merge's pattern and
  // a mixed one, each mix drawn anew, with runs taken for either line end.
  static void CheckAtEveryBlockSize(const std::string& bytes, std::size_t textRoom,
                                    std::mt19937& random) {
    for (std::size_t blockSize : BlockSizes()) {
      const Delivery want = Reader(bytes, blockSize, textRoom).ReadPlainly();
      for (LineEnd written : {LineEnd::kCrLf, LineEnd::kLf}) {
        const auto seed = static_cast<std::uint32_t>(random());
        SCOPED_TRACE("block " + std::to_string(blockSize) + ", text room " +
                     std::to_string(textRoom) + ", mix " + std::to_string(seed) +
                     (written == LineEnd::kLf ? ", LF runs" : ", CR LF runs"));
        Reader merge(bytes, blockSize, textRoom, written);
        EXPECT_EQ("", FirstDifference(want, merge.ReadAsTheMergeCopies()));
        Reader mixed(bytes, blockSize, textRoom, written);
        EXPECT_EQ("", FirstDifference(want, mixed.ReadMixed(seed)));
        // One block size that fails tells enough.
        if (HasFailure()) return;
      }
    }
  }
};

std::string ComparesName(const ::testing::TestParamInfo<MarkCompares>& compares) {
  return compares.param == MarkCompares::kWide ? "WideCompares" : "NarrowCompares";
}

INSTANTIATE_TEST_SUITE_P(, InputFileFastPathTest,
                         ::testing::Values(MarkCompares::kWide, MarkCompares::kNarrow),
                         ComparesName);

TEST_P(InputFileFastPathTest, ShortLinesReadAsThePlainReaderReadsThem) {
  std::mt19937 random(20);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string bytes = RandomBytes(random, 150 + random() % 150, false);
    // Now and then a text memory smaller than some lines, which raises 14.
    const std::size_t textRoom = round % 4 == 3 ? 60 + random() % 120 : std::size_t{1} << 20;
    CheckAtEveryBlockSize(bytes, textRoom, random);
  }
}

// Lines at and past the limit, which raises 5 where the line would grow past
// it: the same line on every path.
TEST_P(InputFileFastPathTest, LongLinesReadAsThePlainReaderReadsThem) {
  std::mt19937 random(21);
  int atTheLimit = 0;
  int pastTheLimit = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A line at the limit in the first rounds, one byte past it in the rest,
    // ended by CR LF or by an LF alone, after a few short lines, so that it
    // lies whole in the default block; random lines about the limit after it.
    const std::string line(InputFile::kMaxLineLength + (round < 2 ? 0 : 1), 'M');
    const std::string bytes = RandomBytes(random, 30, false) + "\r\n" + line +
                              (round % 2 == 0 ? "\r\n" : "\n") + RandomBytes(random, 100, true);
    const Delivery plain = Reader(bytes, InputFile::kDefaultBlockSize, 1 << 20).ReadPlainly();
    for (const std::string& read : plain.lines) {
      if (read.size() == InputFile::kMaxLineLength) ++atTheLimit;
    }
    if (plain.end == code::kIllegalFunctionCall) ++pastTheLimit;
    CheckAtEveryBlockSize(bytes, std::size_t{1} << 20, random);
  }
  // The rounds reach both sides of the limit.
  EXPECT_GT(atTheLimit, 0);
  EXPECT_GT(pastTheLimit, 0);
}

}  // namespace
}  // namespace tagmix::test
