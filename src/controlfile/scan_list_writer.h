#pragma once

#include <string>

#include "arealist/area_table.h"
#include "base/line_end.h"

namespace tagmix {

/// The scan lines of an entry, each ended by `lineEnd`: a tab, "SCAN", then one
/// to four nodes, a tab before the first and two tabs before each further
/// one. Nodes are the words of the entry's `nodes`, in order. An entry whose
/// `nodes` is empty or holds only blanks and control characters gets one
/// scan line with no node: a tab, "SCAN" and a line end.
///
/// Raises RunError 5 when a line would be longer than a line that can be read
/// back (32,766 bytes), since the new control file is the next run's input;
/// 14 when there is no memory for the lines.
///
/// The lines are put together whole before any is written, and written with
/// one copy where they go: in place of a matched area's scan lines (through
/// the ScanListStore) and into a new area's block.
std::string ScanLines(const AreaEntry& entry, LineEnd lineEnd);

}  // namespace tagmix
