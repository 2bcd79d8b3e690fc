#pragma once

#include "arealist/area_table.h"
#include "textio/run_report.h"
#include "textio/text_io.h"

namespace tagmix {

/// The name of the new control file, always written in the current directory.
inline constexpr const char* kNewControlFileName = "$BBS$.CTL";

/// Copies the control file the report names (file number 1) into the new
/// control file (file number 2), rewriting the scan lines of matched
/// echomail areas, reporting echoes the table lacks, appending new areas for
/// unseen entries, and closing both files. Raises RunError on failure; what
/// was written stays.
void MergeControlFile(RunReport& report, AreaTable& table, TextIo& io);

}  // namespace tagmix
