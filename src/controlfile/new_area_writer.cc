#include "controlfile/new_area_writer.h"

#include <string_view>

#include "base/number_text.h"
#include "base/single_number.h"
#include "base/words.h"
#include "controlfile/scan_list_writer.h"
#include "textio/line_writer.h"

namespace tagmix {
namespace {

constexpr std::size_t kAreaNumberWidth = 4;

// Each part is an item of its own, so the console's width rule may move a
// part that does not fit to the next line, but never breaks one.
void ReportAddedArea(std::string_view controlFilePath, const AreaEntry& entry, LineWriter& writer) {
  writer.WriteLine(kConsoleTarget,
                   {"Echo ", entry.tag, " not in ", controlFilePath, " - Adding area"});
}

// A tag listed twice would get a second block, and one more on every later
// run, since every area of that tag matches the first entry again.
void ReportRepeatedTag(std::string_view areaListPath, const AreaEntry& entry, LineWriter& writer) {
  writer.WriteLine(kConsoleTarget,
                   {"Echo ", entry.tag, " again in ", areaListPath, " - Not added"});
}

void WritePathLines(AreaEntry& entry, TextIo& io, int target) {
  io.writer.WriteItem(target, "\tPATH\t");
  const bool passThrough = !entry.path.empty() && entry.path.front() == '#';
  if (passThrough) {
    entry.path.erase(0, 1);
    io.textSpace.Release(1);
  }
  io.writer.WriteLine(target, entry.path);
  if (passThrough) io.writer.WriteLine(target, "\tPASSTHROUGH");
}

void WriteAreaBlock(AreaEntry& entry, float number, TextIo& io, int target) {
  LineWriter& writer = io.writer;
  writer.WriteItem(target, "AREA\t");
  writer.WriteItem(target, AreaNumberText(number));
  writer.WriteItem(target, "\t");
  writer.WriteLine(target, entry.tag);
  writer.WriteLine(target, "%");
  writer.WriteItem(target, "\tECHOMAIL\t");
  writer.WriteLine(target, entry.tag);
  writer.WriteLine(target, "\tACCESS PRIV\tSysop");
  writer.WriteLine(target, "\tEDIT PRIV\tSysop");
  writer.WriteLine(target, "\tPEEK PRIV\tSysop");
  WritePathLines(entry, io, target);
  writer.WriteLine(target, "%");
  WriteScanList(entry, writer, target);
  for (std::string_view closing : {"%", "END AREA", "%", "%"}) writer.WriteLine(target, closing);
}

}  // namespace

std::string AreaNumberText(float number) {
  std::string text = NumberToText(number);
  TrimLeading(text);
  if (text.size() < kAreaNumberWidth) text.insert(0, kAreaNumberWidth - text.size(), '0');
  return text;
}

float AppendNewAreas(std::string_view controlFilePath, std::string_view areaListPath,
                     AreaTable& table, float highestArea, TextIo& io, int target) {
  for (int number = 1; number <= table.count(); ++number) {
    AreaEntry& entry = table.entry(number);
    if (entry.seen == 1) continue;
    if (table.FindTag(entry.tag) != number) {
      ReportRepeatedTag(areaListPath, entry, io.writer);
      continue;
    }
    ReportAddedArea(controlFilePath, entry, io.writer);
    WriteAreaBlock(entry, highestArea, io, target);
    highestArea = StoreSingle(Wide{highestArea} + 1);
  }
  return highestArea;
}

}  // namespace tagmix
