#include "controlfile/new_area_writer.h"

#include <array>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/single_number.h"
#include "base/words.h"
#include "controlfile/scan_list_writer.h"
#include "textio/input_file.h"

namespace tagmix {
namespace {

constexpr std::size_t kAreaNumberWidth = 4;

// What a new area block is made of: the area's number text, its tag and its
// path, whether it passes through, and its scan lines, whole lines.
struct NewBlock {
  std::string_view number;
  std::string_view tag;
  std::string_view path;
  bool passThrough;
  std::string_view scanLines;
};

// One line of a block as the parts it is written from, then CR LF; or, with
// `ended`, lines that carry their own line ends.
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
  ForEachBlockLine(block, [&output](const BlockLine& line) {
    for (std::string_view part : line.parts) {
      if (!part.empty()) output.Write(part);
    }
    if (!line.ended) output.Write("\r\n");
  });
}

}  // namespace

std::string AreaNumberText(float number) {
  return WithMemory(code::kOutOfStringSpace, [&] {
    std::string text = NumberToText(number);
    TrimLeading(text);
    if (text.size() < kAreaNumberWidth) text.insert(0, kAreaNumberWidth - text.size(), '0');
    return text;
  });
}

void AppendNewAreas(const AreaTable& table, float highestArea, RunReport& report,
                    OutputFile& output) {
  for (int number = 1; number <= table.count(); ++number) {
    const AreaEntry& entry = table.entry(number);
    if (entry.seen) continue;
    if (table.FindTag(entry.tag) != number) {
      report.TagRepeated(entry.tag);
      continue;
    }
    const std::string numberText = AreaNumberText(highestArea);
    const std::string scanLines = ScanLines(entry);
    const NewBlock block{numberText, entry.tag, entry.path, entry.passThrough, scanLines};
    RequireReadableBlock(block);
    report.AreaAdded(entry.tag);
    WriteAreaBlock(block, output);
    highestArea = StoreSingle(Wide{highestArea} + 1);
  }
}

}  // namespace tagmix
