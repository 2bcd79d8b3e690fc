#include "controlfile/scan_list_writer.h"

#include <string>
#include <string_view>

#include "base/words.h"

namespace tagmix {
namespace {

constexpr int kNodesPerLine = 4;
constexpr std::string_view kScanOpening = "\tSCAN";

}  // namespace

// The lines are put together first and handed to the file in one write:
// the same bytes as writing each tab and node on its own, for one call.
void WriteScanList(const AreaEntry& entry, OutputFile& output) {
  std::string_view rest = TrimmedLeading(entry.nodes);
  // Opening a scan line with no node to follow would leave it open, and the
  // next line would be joined to it.
  if (rest.empty()) return;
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
  output.Write(lines);
}

}  // namespace tagmix
