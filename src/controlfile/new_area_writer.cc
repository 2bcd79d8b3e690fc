#include "controlfile/new_area_writer.h"

#include <algorithm>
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

// Each part is an item of its own, so the console's width rule may move a
// part that does not fit to the next line, but never breaks one.
void ReportAddedArea(std::string_view controlFilePath, const AreaEntry& entry, Console& console) {
  console.WriteLine({"Echo ", entry.tag, " not in ", controlFilePath, " - Adding area"});
}

// A tag listed twice would get a second block, and one more on every later
// run, since every area of that tag matches the first entry again.
void ReportRepeatedTag(std::string_view areaListPath, const AreaEntry& entry, Console& console) {
  console.WriteLine({"Echo ", entry.tag, " again in ", areaListPath, " - Not added"});
}

// The new control file becomes the next run's control file, so a header or
// path line longer than a line may be would end that run. A line of the area
// list may hold a tag or path that fits it, but not the words put before it
// here: the run stops with the reader's own code, before the area is
// reported or begun, as it does when ScanLines finds a scan line too long.
// A pass-through area is marked by a "#" in front of its path, or by a path
// that is "P" alone, as some tossers' exporters write an area without a
// message base. Either way the mark is the first character, and what follows
// it is the path written.
bool IsPassThrough(std::string_view path) { return path.starts_with('#') || path == "P"; }

void RequireReadableBlock(const AreaEntry& entry, std::string_view numberText) {
  const std::size_t header =
      std::string_view("AREA\t\t").size() + numberText.size() + entry.tag.size();
  const bool passThrough = IsPassThrough(entry.path);
  const std::size_t path =
      std::string_view("\tPATH\t").size() + entry.path.size() - (passThrough ? 1 : 0);
  if (std::max(header, path) > InputFile::kMaxLineLength) {
    RaiseRunError(code::kIllegalFunctionCall);
  }
}

void WritePathLines(AreaEntry& entry, TextSpace& textSpace, OutputFile& output) {
  output.Write("\tPATH\t");
  const bool passThrough = IsPassThrough(entry.path);
  if (passThrough) {
    entry.path.erase(0, 1);
    textSpace.Release(1);
  }
  output.WriteLine(entry.path);
  if (passThrough) output.WriteLine("\tPASSTHROUGH");
}

void WriteAreaBlock(AreaEntry& entry, std::string_view numberText, std::string_view scanLines,
                    TextSpace& textSpace, OutputFile& output) {
  output.Write("AREA\t");
  output.Write(numberText);
  output.Write("\t");
  output.WriteLine(entry.tag);
  output.WriteLine("%");
  output.Write("\tECHOMAIL\t");
  output.WriteLine(entry.tag);
  output.WriteLine("\tACCESS PRIV\tSysop");
  output.WriteLine("\tEDIT PRIV\tSysop");
  output.WriteLine("\tPEEK PRIV\tSysop");
  WritePathLines(entry, textSpace, output);
  output.WriteLine("%");
  output.Write(scanLines);
  for (std::string_view closing : {"%", "END AREA", "%", "%"}) output.WriteLine(closing);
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

float AppendNewAreas(std::string_view controlFilePath, std::string_view areaListPath,
                     AreaTable& table, float highestArea, TextIo& io, OutputFile& output) {
  for (int number = 1; number <= table.count(); ++number) {
    AreaEntry& entry = table.entry(number);
    if (entry.seen == 1) continue;
    if (table.FindTag(entry.tag) != number) {
      ReportRepeatedTag(areaListPath, entry, io.console);
      continue;
    }
    const std::string numberText = AreaNumberText(highestArea);
    const std::string scanLines = ScanLines(entry);
    RequireReadableBlock(entry, numberText);
    ReportAddedArea(controlFilePath, entry, io.console);
    WriteAreaBlock(entry, numberText, scanLines, io.textSpace, output);
    highestArea = StoreSingle(Wide{highestArea} + 1);
  }
  return highestArea;
}

}  // namespace tagmix
