#include "arealist/area_list_loader.h"

#include <string>
#include <string_view>

#include "base/number_text.h"
#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/single_number.h"
#include "base/words.h"
#include "textio/failure_note.h"

namespace tagmix {
namespace {

constexpr int kAreaListFile = 1;

// Line 1 never counts; later lines led by "-" or ";" are remarks. A line
// without a tag (empty, blanks only, a path alone) names no echo either:
// taken for an area, it would be appended again on every later run, since
// all such areas match the first of them.
bool IsAreaLine(std::string_view line) {
  if (!line.empty() && (line.front() == '-' || line.front() == ';')) return false;
  // The tag is the word after the path; the trimmed rest begins with it.
  TakeWord(line);
  return !TrimmedLeading(line).empty();
}

// One pass over the area list: `onArea` sees each area line in turn, the
// line held in `line`, whose storage both passes share, and its number. The
// note keeps the list's names from its opening, for the failures that name
// it once it is closed: its number of areas, and the lines of the new
// control file made from it.
template <typename OnArea>
void ForEachAreaLine(const std::string& path, TextIo& io, std::string& line, OnArea onArea) {
  InputFile& areaList = io.files.OpenInput(kAreaListFile, path);
  io.files.failure().KeepSourceFile(areaList.noteName(), areaList.hostPath());
  areaList.ReadLine(line, io.textSpace);
  while (!areaList.AtEnd()) {
    areaList.ReadLine(line, io.textSpace);
    if (IsAreaLine(line)) onArea(line, areaList.lineNumber());
  }
  io.files.Close(kAreaListFile);
}

float CountAreas(const std::string& path, TextIo& io, std::string& line) {
  float count = 0;
  ForEachAreaLine(path, io, line,
                  [&](std::string_view, long) { count = StoreSingle(Wide{count} + 1); });
  return count;
}

// Names the area list, by the names kept from its opening, for a failure of
// its own once it is closed.
void NotingTheList(FailureNote& note) { note.SetFileToSource(); }

// The table for the count, made once the file is closed again: a count that
// does not fit names the file by the names kept from its opening.
AreaTable TableFor(float count, FailureNote& failure) {
  failure.SetWhat(code::kOverflow, "holds more than 32767 areas");
  failure.SetWhat(code::kSubscriptOutOfRange, "holds more than 16382 areas");
  // The 16-bit conversion raises 6 above 32,767; the table refuses more than
  // its limit with 9.
  return WithNoteOnFailure(failure, NotingTheList, [&] { return AreaTable(ToInteger16(count)); });
}

// A pass-through area is marked by a "#" in front of its path, or by a path
// that is "P" alone, as some tossers' exporters write an area without a
// message base. Either way the mark is the first character, and what follows
// it is the path.
bool IsPassThroughPath(std::string_view path) { return path.starts_with('#') || path == "P"; }

// The path is taken from the very first character, untrimmed, so a line led
// by a blank has an empty path and its first word is the tag.
AreaEntry ParseAreaLine(std::string_view line) {
  AreaEntry area;
  std::string_view path = TakeWord(line);
  area.passThrough = IsPassThroughPath(path);
  if (area.passThrough) path.remove_prefix(1);
  area.path = path;
  line = TrimmedLeading(line);
  area.tag = TakeWord(line);
  area.nodes = TrimmedLeading(line);
  return area;
}

void LoadEntries(const std::string& path, TextIo& io, std::string& line, AreaTable& table) {
  int number = 1;
  io.files.failure().SetWhat(code::kSubscriptOutOfRange,
                             "changed between its counting and its loading");
  WithNoteOnFailure(io.files.failure(), NotingTheList, [&] {
    ForEachAreaLine(path, io, line, [&](std::string_view areaLine, long lineNumber) {
      // The file may have grown since it was counted; the table has no room.
      if (number > table.count()) RaiseAreasDoNotFit();
      AreaEntry area = WithMemory(code::kOutOfStringSpace, [&] { return ParseAreaLine(areaLine); });
      area.line = lineNumber;
      io.textSpace.Reserve(area.path.size() + area.tag.size() + area.nodes.size());
      table.Set(number, std::move(area));
      ++number;
    });
    // It may have lost areas too (a mail processor rewriting it): the entries
    // left empty would be appended as empty areas.
    if (number <= table.count()) RaiseAreasDoNotFit();
  });
}

}  // namespace

AreaTable LoadAreaList(RunReport& report, TextIo& io) {
  const std::string& areaListPath = report.names().areaListPath;
  // The area list's first read is the only one not preceded by a test for
  // its end: it fails only on a file without a first line.
  report.failure().SetWhat(code::kInputPastEndOfFile, "is empty");
  std::string line;
  float count = CountAreas(areaListPath, io, line);
  // Both failures of the count come before the count line.
  AreaTable table = TableFor(count, report.failure());
  const std::string countText =
      WithMemory(code::kOutOfStringSpace, [&] { return ConsoleNumberText(count); });
  report.AreaCount(countText);
  LoadEntries(areaListPath, io, line, table);
  return table;
}

}  // namespace tagmix
