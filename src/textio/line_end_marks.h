#pragma once

#include <cstddef>
#include <cstdint>

namespace tagmix {

/// The bytes that the line rules look at in a disk file.
inline constexpr char kNul = 0;
inline constexpr char kLineFeed = 10;
inline constexpr char kReturn = 13;
inline constexpr char kCtrlZ = 26;

/// Marks, for `words` runs of 64 bytes from `bytes`, each byte that ends an
/// ordinary run of a disk file's line: a CR, an LF that does not follow a CR,
/// a NUL or a Ctrl-Z. Bit i of stops[w] stands for byte 64 w + i. The byte
/// before `bytes` is read, to pair an LF at the front with a CR before it.
/// Uses the widest compares the processor has.
void MarkLineEnds(const char* bytes, std::size_t words, std::uint64_t* stops);

/// The same with 16-byte compares (or none), which every processor has.
void MarkLineEndsNarrow(const char* bytes, std::size_t words, std::uint64_t* stops);

/// The same with 32-byte compares; false, marking nothing, on a processor
/// without them.
bool MarkLineEndsWide(const char* bytes, std::size_t words, std::uint64_t* stops);

}  // namespace tagmix
