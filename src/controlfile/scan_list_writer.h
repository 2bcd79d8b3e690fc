#pragma once

#include "arealist/area_table.h"
#include "textio/line_writer.h"

namespace tagmix {

/// Writes the scan lines of an entry to the file `target`: a tab, "SCAN",
/// then up to four nodes a line, a tab before the first and two before each
/// further one. An entry without nodes gets no scan line at all.
void WriteScanList(const AreaEntry& entry, LineWriter& writer, int target);

}  // namespace tagmix
