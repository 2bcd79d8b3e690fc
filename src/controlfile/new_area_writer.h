#pragma once

#include "arealist/area_table.h"
#include "run/command_line.h"
#include "textio/text_io.h"

namespace tagmix {

/// Appends a new area block to the file `target` for every entry not seen,
/// in table order, numbered from `highestArea` up, and reports each on the
/// console. A leading "#" of an entry's path marks a pass-through area and is
/// dropped from the entry. Returns the number after the last one used.
float AppendNewAreas(const RunOptions& options, AreaTable& table, float highestArea, TextIo& io,
                     int target);

}  // namespace tagmix
