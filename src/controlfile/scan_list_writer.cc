#include "controlfile/scan_list_writer.h"

#include <string>
#include <string_view>

#include "base/words.h"

namespace tagmix {
namespace {

constexpr int kNodesPerLine = 4;
constexpr std::string_view kScanOpening = "\tSCAN";

}  // namespace

// The lines are put together first and handed to the writer as one item:
// the same bytes as writing each tab and node on its own, for one call.
void WriteScanList(const AreaEntry& entry, LineWriter& writer, int target) {
  std::string_view rest = TrimmedLeading(entry.nodes);
  // An area without scan lines is copied unchanged by later runs, so one
  // whose nodes are empty tonight keeps a bare scan line, to be filled again
  // when its nodes are back in the list.
  if (rest.empty()) {
    writer.WriteLine(target, kScanOpening);
    return;
  }
  std::string lines;
  lines.reserve(2 * rest.size() + 16);
  lines += kScanOpening;
  int onLine = 0;
  while (!rest.empty()) {
    std::string_view node = TakeWord(rest);
    rest = TrimmedLeading(rest);
    lines += onLine == 0 ? "\t" : "\t\t";
    lines += node;
    if (++onLine == kNodesPerLine) {
      onLine = 0;
      lines += kLineEnd;
      if (!rest.empty()) lines += kScanOpening;
    }
  }
  if (onLine != 0) lines += kLineEnd;
  writer.WriteItem(target, lines);
}

}  // namespace tagmix
