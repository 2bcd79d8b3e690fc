#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/line_stops.h"

namespace tagmix {

/// Marks, for `words` runs of 64 bytes from `bytes`, each byte that ends an
/// ordinary run of a disk file's line: a stop byte, but not an LF that
/// follows a CR, which belongs to the CR's line end. Bit i of stops[w] stands
/// for byte 64 w + i. The byte before `bytes` is read, to pair an LF at the
/// front with a CR before it. Uses the compares MarkComparesInUse names.
void MarkLineEnds(const char* bytes, std::size_t words, std::uint64_t* stops);

/// The same for the first `count` bytes from `bytes`, at most 64, one byte at
/// a time: the form for the end of a block, and for a processor without
/// 16-byte compares.
std::uint64_t MarkLineEndsOfPart(const char* bytes, std::size_t count);

/// The same with 16-byte compares (or none), which every processor has.
void MarkLineEndsNarrow(const char* bytes, std::size_t words, std::uint64_t* stops);

/// The same with 32-byte compares; false, marking nothing, on a processor
/// without them.
bool MarkLineEndsWide(const char* bytes, std::size_t words, std::uint64_t* stops);

/// The compares that MarkLineEnds marks with.
enum class MarkCompares : std::uint8_t { kWide, kNarrow };

/// kWide where the processor has 32-byte compares and the narrow ones were
/// not asked for; kNarrow otherwise.
MarkCompares MarkComparesInUse();

/// Makes MarkLineEnds use the narrow compares even where the wide ones are
/// there (true), or the widest there are again (false), so that the narrow
/// path can run on any processor.
void UseNarrowMarkCompares(bool narrow);

}  // namespace tagmix
