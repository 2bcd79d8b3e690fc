// Temporary: the area list loader and the merge pass land with the area list
// and merge work; delete this file when they do. Until then a run stops
// after the banner and the command line with nothing read or written.
#include "arealist/area_list_loader.h"
#include "controlfile/merge_pass.h"

namespace tagmix {

AreaTable LoadAreaList(const RunOptions&, TextIo&) { return AreaTable(); }

void MergeControlFile(const RunOptions&, AreaTable&, TextIo&) {}

}  // namespace tagmix
