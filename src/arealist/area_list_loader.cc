#include "arealist/area_list_loader.h"

#include <string>
#include <string_view>

#include "run/run_error.h"
#include "run/words.h"
#include "textio/line_writer.h"
#include "textio/number_text.h"
#include "textio/single_number.h"

namespace tagmix {
namespace {

constexpr int kAreaListFile = 1;

// Line 1 never counts; later lines led by "-" or ";" are remarks. An empty
// line has no first character and so is an area.
bool IsAreaLine(std::string_view line) {
  return line.empty() || (line.front() != '-' && line.front() != ';');
}

float CountAreas(const std::string& path, TextIo& io, std::string& line) {
  io.reader.Open(kAreaListFile, path);
  io.reader.ReadLine(kAreaListFile, line);
  float count = 0;
  while (!io.reader.AtEnd(kAreaListFile)) {
    io.reader.ReadLine(kAreaListFile, line);
    if (IsAreaLine(line)) count = StoreSingle(Wide{count} + 1);
  }
  io.reader.Close(kAreaListFile);
  return count;
}

// The path is taken from the very first character, untrimmed, so a line led
// by a blank has an empty path and its first word is the tag.
AreaEntry ParseAreaLine(std::string_view line) {
  AreaEntry area;
  area.path = TakeWord(line);
  line = TrimmedLeading(line);
  area.tag = TakeWord(line);
  area.nodes = TrimmedLeading(line);
  return area;
}

void LoadEntries(const std::string& path, TextIo& io, std::string& line, AreaTable& table) {
  io.reader.Open(kAreaListFile, path);
  io.reader.ReadLine(kAreaListFile, line);
  int number = 1;
  while (!io.reader.AtEnd(kAreaListFile)) {
    io.reader.ReadLine(kAreaListFile, line);
    if (!IsAreaLine(line)) continue;
    // The file may have grown since it was counted; the table has no room.
    if (number > table.count()) RaiseRunError(code::kSubscriptOutOfRange);
    AreaEntry area = ParseAreaLine(line);
    io.textSpace.Reserve(area.path.size() + area.tag.size() + area.nodes.size());
    table.Set(number, std::move(area));
    ++number;
  }
  io.reader.Close(kAreaListFile);
}

}  // namespace

AreaTable LoadAreaList(const RunOptions& options, TextIo& io) {
  std::string line;
  float count = CountAreas(options.areaListPath, io, line);
  // The 16-bit conversion raises 6 above 32,767; the table refuses more than
  // its limit with 9. Both come before the count line.
  AreaTable table(ToInteger16(count));
  io.writer.WriteLine(kConsoleTarget, {"TOTAL ECHOS = ", ConsoleNumberText(count)});
  LoadEntries(options.areaListPath, io, line, table);
  return table;
}

}  // namespace tagmix
