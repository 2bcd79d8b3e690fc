#pragma once

#include "arealist/area_table.h"
#include "textio/line_writer.h"

namespace tagmix {

/// Writes the scan lines of an entry to the file `target`, at a point where
/// the line before has been ended: each line is a tab, "SCAN", then one to
/// four nodes, a tab before the first and two tabs before each further one,
/// and a line end. Nodes are the words of the entry's `nodes`, in order.
///
/// An entry whose `nodes` is empty or holds only blanks and control
/// characters gets one scan line with no node: a tab, "SCAN" and a line end.
/// Raises the writer's RunErrors.
void WriteScanList(const AreaEntry& entry, LineWriter& writer, int target);

}  // namespace tagmix
