#include "controlfile/new_area_writer.h"

#include <string_view>

#include "base/number_text.h"
#include "base/single_number.h"
#include "base/words.h"
#include "controlfile/scan_list_writer.h"

namespace tagmix {
namespace {

constexpr std::size_t kAreaNumberWidth = 4;

// Each part is an item of its own, so the console's width rule may move a
// part that does not fit to the next line, but never breaks one.
void ReportAddedArea(std::string_view controlFilePath, const AreaEntry& entry, Console& console) {
  console.WriteLine({"Echo ", entry.tag, " not in ", controlFilePath, " - Adding area"});
}

void WritePathLines(AreaEntry& entry, TextSpace& textSpace, OutputFile& output) {
  output.Write("\tPATH\t");
  const bool passThrough = !entry.path.empty() && entry.path.front() == '#';
  if (passThrough) {
    entry.path.erase(0, 1);
    textSpace.Release(1);
  }
  output.WriteLine(entry.path);
  if (passThrough) output.WriteLine("\tPASSTHROUGH");
}

void WriteAreaBlock(AreaEntry& entry, float number, TextSpace& textSpace, OutputFile& output) {
  output.Write("AREA\t");
  output.Write(AreaNumberText(number));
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
  WriteScanList(entry, output);
  for (std::string_view closing : {"%", "END AREA", "%", "%"}) output.WriteLine(closing);
}

}  // namespace

std::string AreaNumberText(float number) {
  std::string text = NumberToText(number);
  TrimLeading(text);
  if (text.size() < kAreaNumberWidth) text.insert(0, kAreaNumberWidth - text.size(), '0');
  return text;
}

float AppendNewAreas(std::string_view controlFilePath, AreaTable& table, float highestArea,
                     TextIo& io, OutputFile& output) {
  for (int number = 1; number <= table.count(); ++number) {
    AreaEntry& entry = table.entry(number);
    if (entry.seen == 1) continue;
    ReportAddedArea(controlFilePath, entry, io.console);
    WriteAreaBlock(entry, highestArea, io.textSpace, output);
    highestArea = StoreSingle(Wide{highestArea} + 1);
  }
  return highestArea;
}

}  // namespace tagmix
