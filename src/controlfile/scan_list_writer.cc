#include "controlfile/scan_list_writer.h"

#include <string_view>

#include "run/words.h"

namespace tagmix {
namespace {

constexpr int kNodesPerLine = 4;
constexpr std::string_view kScanOpening = "\tSCAN";

}  // namespace

void WriteScanList(const AreaEntry& entry, LineWriter& writer, int target) {
  std::string_view rest = TrimmedLeading(entry.nodes);
  // Opening a scan line with no node to follow would leave it open, and the
  // next line would be joined to it.
  if (rest.empty()) return;
  writer.WriteItem(target, kScanOpening);
  int onLine = 0;
  while (!rest.empty()) {
    std::string_view node = TakeWord(rest);
    rest = TrimmedLeading(rest);
    writer.WriteItem(target, onLine == 0 ? "\t" : "\t\t");
    writer.WriteItem(target, node);
    if (++onLine == kNodesPerLine) {
      onLine = 0;
      writer.WriteLine(target, "");
      if (!rest.empty()) writer.WriteItem(target, kScanOpening);
    }
  }
  if (onLine != 0) writer.WriteLine(target, "");
}

}  // namespace tagmix
