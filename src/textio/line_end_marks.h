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
/// a time: the form for the end of a block.
std::uint64_t MarkLineEndsOfPart(const char* bytes, std::size_t count);

/// The compares that mark line ends and search for stop bytes, widest
/// first: 32 bytes a step, 16 bytes a step, or 8 bytes a step in a word.
/// Every processor has the words; a build that targets SSE2, as every x86-64
/// build does, has the 16-byte compares too, and one for x86-64 the 32-byte
/// ones where the processor has AVX2. A build holds the code of only the
/// compares it can use.
enum class MarkCompares : std::uint8_t { kWide, kNarrow, kWords };

/// The widest compares the processor has, and no wider than
/// LimitMarkCompares allows.
MarkCompares MarkComparesInUse();

/// Makes the readers use compares no wider than `widest` even where wider
/// ones are there, so that each narrower path can run, and be tested, on a
/// processor that has wider ones; kWide allows the widest there are again.
void LimitMarkCompares(MarkCompares widest);

}  // namespace tagmix
