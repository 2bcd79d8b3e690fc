#pragma once

#include "arealist/area_table.h"
#include "textio/output_file.h"

namespace tagmix {

/// Writes the scan lines of an entry to `output`, at a point where
/// the line before has been ended: each line is a tab, "SCAN", then one to
/// four nodes, a tab before the first and two tabs before each further one,
/// and a line end. Nodes are the words of the entry's `nodes`, in order.
///
/// An entry whose `nodes` is empty or holds only blanks and control
/// characters gets no scan line at all, not even a bare "SCAN", so the next
/// line written starts on a line of its own. Raises the output file's RunErrors.
void WriteScanList(const AreaEntry& entry, OutputFile& output);

}  // namespace tagmix
