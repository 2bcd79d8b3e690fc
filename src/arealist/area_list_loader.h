#pragma once

#include <string>

#include "arealist/area_table.h"
#include "textio/text_io.h"

namespace tagmix {

/// Reads the area list `areaListPath` twice under file number 1: a
/// counting pass, the count line "TOTAL ECHOS = " on the console, and a
/// loading pass into the table. Leaves file number 1 closed. Raises RunError
/// on failure (62 for an empty file; 6 for more than 32,767 areas and 9 for
/// more than the table holds, both before the count line; 9 also when the
/// file has gained or lost areas between the passes; 7 and 14 for memory;
/// and the codes of FileTable::OpenInput and InputFile::ReadLine).
AreaTable LoadAreaList(const std::string& areaListPath, TextIo& io);

}  // namespace tagmix
