#pragma once

#include <string>

#include "arealist/area_table.h"
#include "textio/output_file.h"
#include "textio/run_report.h"

namespace tagmix {

/// Appends a new area block to `output` for every entry not seen, in table
/// order, numbered up from `highestInUse` (the highest area number of the
/// control file) rounded down to a multiple of ten, plus 20, each
/// reported as added before it is written; a pass-through entry's block gets
/// a "PASSTHROUGH" line after its path. Each number is above the one before
/// it (the first above `highestInUse`): where single precision cannot step on
/// (from 16,777,216 up), the area that would repeat a number raises 6, before
/// it is reported. An entry whose tag an earlier entry already has gets no
/// block and no number, and is reported as repeated. Raises the output file's
/// RunErrors, 14 when there is no memory for a number's text or an entry's
/// scan lines, and 5, before the area is reported, when a line of its block
/// would be longer than a line that can be read back (32,766 bytes).
void AppendNewAreas(const AreaTable& table, float highestInUse, RunReport& report,
                    OutputFile& output);

/// Notes, for a failure of lines made from `entry` for the new control file,
/// that file and the area list's line the entry came from, with what a line
/// too long means there.
void NoteNewLinesOf(const AreaEntry& entry, const OutputFile& output, RunReport& report);

/// The number of a new area (a whole number) as its block writes it: all its
/// digits, never in exponent form, filled with "0" in front to four
/// characters and never shortened (20 gives "0020", 12345 "12345", 10000001
/// "10000001"). Raises 14 when there is no memory for the text.
std::string AreaNumberText(float number);

}  // namespace tagmix
