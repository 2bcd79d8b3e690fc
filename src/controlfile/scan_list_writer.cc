#include "controlfile/scan_list_writer.h"

#include <string>
#include <string_view>

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "base/words.h"
#include "textio/input_file.h"

namespace tagmix {
namespace {

constexpr int kNodesPerLine = 4;
constexpr std::string_view kScanOpening = "\tSCAN";

// Four nodes that each fit a line of the area list may not fit one scan line.
void EndLine(std::string& lines, std::size_t lineStart, std::string_view lineEnd) {
  if (lines.size() - lineStart > InputFile::kMaxLineLength) RaiseLineTooLong();
  lines += lineEnd;
}

std::string BuildScanLines(const AreaEntry& entry, std::string_view lineEnd) {
  std::string_view rest = TrimmedLeading(entry.nodes);
  std::string lines(kScanOpening);
  // An area without scan lines is copied unchanged by later runs, so one
  // whose nodes are empty tonight keeps a bare scan line, to be filled again
  // when its nodes are back in the list.
  if (rest.empty()) {
    lines += lineEnd;
    return lines;
  }
  lines.reserve(2 * rest.size() + 16);
  std::size_t lineStart = 0;
  int onLine = 0;
  while (!rest.empty()) {
    std::string_view node = TakeWord(rest);
    rest = TrimmedLeading(rest);
    lines += onLine == 0 ? "\t" : "\t\t";
    lines += node;
    if (++onLine == kNodesPerLine) {
      onLine = 0;
      EndLine(lines, lineStart, lineEnd);
      lineStart = lines.size();
      if (!rest.empty()) lines += kScanOpening;
    }
  }
  if (onLine != 0) EndLine(lines, lineStart, lineEnd);
  return lines;
}

}  // namespace

// The lines are text the run holds: without memory for them, 14.
std::string ScanLines(const AreaEntry& entry, LineEnd lineEnd) {
  return WithMemory(code::kOutOfStringSpace,
                    [&] { return BuildScanLines(entry, LineEndBytes(lineEnd)); });
}

}  // namespace tagmix
