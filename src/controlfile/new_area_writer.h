#pragma once

#include <string>
#include <string_view>

#include "arealist/area_table.h"
#include "textio/text_io.h"

namespace tagmix {

/// Appends a new area block to `output` for every entry not seen, in table
/// order, numbered up from the first multiple of ten at least ten above
/// `highestInUse` (the highest area number of the control file), and reports
/// each on the console as "Echo <tag> not in <control file> - Adding area".
/// Each number is above the one before it (the first above `highestInUse`):
/// where single precision cannot step on (from 16,777,216 up), the area that
/// would repeat a number raises 6, before it is reported. A leading "#"
/// of an entry's path, or a path that is "P" alone, marks a pass-through
/// area: the mark is dropped from the entry and the block gets a
/// "PASSTHROUGH" line. An entry whose tag an earlier
/// entry already has gets no block and no number; in its place the console
/// shows "Echo <tag> again in <area list> - Not added". Returns the number
/// after the last one used. Raises the output file's RunErrors, 14 when
/// there is no memory for a number's text or an entry's scan lines, and 5,
/// before the area is reported, when a line of its block would be longer
/// than a line that can be read back (32,766 bytes).
float AppendNewAreas(std::string_view controlFilePath, std::string_view areaListPath,
                     AreaTable& table, float highestInUse, TextIo& io, OutputFile& output);

/// The number of a new area (a whole number) as its block writes it: all its
/// digits, never in exponent form, filled with "0" in front to four
/// characters and never shortened (20 gives "0020", 12345 "12345", 10000001
/// "10000001"). Raises 14 when there is no memory for the text.
std::string AreaNumberText(float number);

}  // namespace tagmix
