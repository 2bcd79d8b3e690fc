#pragma once

#include "arealist/area_table.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix {

/// Reads the area list the report names twice under file number 1: a
/// counting pass, the count line reported, and a loading pass into the
/// table, which decides each area's pass-through mark as it reads the line.
/// Leaves file number 1 closed. Raises RunError
/// on failure (62 for an empty file; 6 for more than 32,767 areas and 9 for
/// more than the table holds, both before the count line; 9 also when the
/// file has gained or lost areas between the passes; 7 and 14 for memory;
/// and the codes of FileTable::OpenInput and InputFile::ReadLine).
AreaTable LoadAreaList(RunReport& report, TextIo& io);

}  // namespace tagmix
