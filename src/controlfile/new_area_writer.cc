#include "controlfile/new_area_writer.h"

#include <array>
#include <cassert>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "base/line_end.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/single_number.h"
#include "controlfile/scan_list_writer.h"
#include "textio/input_file.h"

namespace tagmix {
namespace {

constexpr std::size_t kAreaNumberWidth = 4;
// The largest single, about 3.4E38, has 39 digits.
constexpr std::size_t kLongestAreaNumber = 48;

// New areas start at the highest number in use rounded down to a multiple of
// ten, plus twenty: a gap of at least ten numbers above those in use.
//
// The checks here, and the storing of each next number in AppendNewAreas,
// follow the DOS arithmetic but cannot fire: the highest number is a stored
// single of 0 or more, so every step stays finite, and the largest single
// plus 20 (or plus 1) rounds back to the largest single, a number that
// AppendNewAreas then refuses to give a second time.
float FirstNewAreaNumber(float highestInUse) {
  Wide highest = highestInUse;
  Wide units = CheckedWide(highest - Floor(CheckedWide(highest / 10)) * 10);
  return StoreSingle(CheckedWide(20 - units + highest));
}

// What a new area block is made of: the area's number text, its tag and its
// path, whether it passes through, and its scan lines, whole lines.
struct NewBlock {
  std::string_view number;
  std::string_view tag;
  std::string_view path;
  bool passThrough;
  std::string_view scanLines;
};

// One line of a block as the parts it is written from, then the file's line
// end; or, with `ended`, lines that carry their own line ends.
struct BlockLine {
  std::array<std::string_view, 4> parts;
  bool ended = false;
};

// The one description of a new area block: each of its lines in turn, as
// the writer writes them and the length check measures them.
template <typename Take>
void ForEachBlockLine(const NewBlock& block, Take take) {
  take(BlockLine{{"AREA\t", block.number, "\t", block.tag}});
  take(BlockLine{{"%"}});
  take(BlockLine{{"\tECHOMAIL\t", block.tag}});
  take(BlockLine{{"\tACCESS PRIV\tSysop"}});
  take(BlockLine{{"\tEDIT PRIV\tSysop"}});
  take(BlockLine{{"\tPEEK PRIV\tSysop"}});
  take(BlockLine{{"\tPATH\t", block.path}});
  if (block.passThrough) take(BlockLine{{"\tPASSTHROUGH"}});
  take(BlockLine{{"%"}});
  take(BlockLine{{block.scanLines}, true});
  for (std::string_view closing : {"%", "END AREA", "%", "%"}) take(BlockLine{{closing}});
}

// The new control file becomes the next run's control file, so a line of the
// block longer than a line may be would end that run. A line of the area
// list may hold a tag or path that fits it, but not the words put before it
// here: the run stops with the reader's own code, before the area is
// reported or begun. Scan lines come checked by ScanLines, which stops the
// run in the same way.
void RequireReadableBlock(const NewBlock& block) {
  ForEachBlockLine(block, [](const BlockLine& line) {
    if (line.ended) return;
    std::size_t length = 0;
    for (std::string_view part : line.parts) length += part.size();
    if (length > InputFile::kMaxLineLength) RaiseLineTooLong();
  });
}

void WriteAreaBlock(const NewBlock& block, OutputFile& output) {
  const std::string_view lineEnd = LineEndBytes(output.lineEnd());
  ForEachBlockLine(block, [&output, lineEnd](const BlockLine& line) {
    for (std::string_view part : line.parts) {
      if (!part.empty()) output.Write(part);
    }
    if (!line.ended) output.Write(lineEnd);
  });
}

}  // namespace

void NoteNewLinesOf(const AreaEntry& entry, const OutputFile& output, RunReport& report) {
  output.NoteFailure(FileStep::kNone);
  report.failure().SetSourceLine(entry.line);
  report.failure().SetWhat(code::kIllegalFunctionCall, "a line would be longer than 32766 bytes");
}

// Every digit, however large the number: above 9,999,999 the seven digits of
// a number's console text would give neighbouring areas the same text.
std::string AreaNumberText(float number) {
  return WithMemory(code::kOutOfStringSpace, [&] {
    std::array<char, kLongestAreaNumber> digits{};
    const auto [end, failure] =
        std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<double>(number),
                      std::chars_format::fixed, 0);
    assert(failure == std::errc{} && "every single has room for its digits");
    (void)failure;
    std::string text(digits.data(), end);
    if (text.size() < kAreaNumberWidth) text.insert(0, kAreaNumberWidth - text.size(), '0');
    return text;
  });
}

void AppendNewAreas(const AreaTable& table, float highestInUse, RunReport& report,
                    OutputFile& output) {
  float highestArea = FirstNewAreaNumber(highestInUse);
  float numberBefore = highestInUse;
  for (int number = 1; number <= table.count(); ++number) {
    const AreaEntry& entry = table.entry(number);
    if (entry.seen) continue;
    if (table.FindTag(entry.tag) != number) {
      report.TagRepeated(entry.tag);
      continue;
    }
    auto noting = [&entry, &output, &report](FailureNote&) {
      NoteNewLinesOf(entry, output, report);
    };
    WithNoteOnFailure(report.failure(), noting, [&] {
      // Past 16,777,216 a single cannot count up by one, and far above it not
      // even from the highest number to the next multiple of ten: an area
      // would share its number with the one before.
      if (!(highestArea > numberBefore)) {
        report.failure().SetWhat(code::kOverflow,
                                 "a new area's number would repeat the one before");
        RaiseRunError(code::kOverflow);
      }
      const std::string numberText = AreaNumberText(highestArea);
      const std::string scanLines = ScanLines(entry, output.lineEnd());
      const NewBlock block{numberText, entry.tag, entry.path, entry.passThrough, scanLines};
      RequireReadableBlock(block);
      report.AreaAdded(entry.tag);
      WriteAreaBlock(block, output);
      numberBefore = highestArea;
      highestArea = StoreSingle(Wide{highestArea} + 1);
    });
  }
}

}  // namespace tagmix
