#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/line_stops.h"

namespace tagmix {

#if defined(__SSE2__)
static_assert(kStopBytes.size() == 4, "the 16-byte compares take four stop bytes");

/// The stop bytes of a set, each in all sixteen lanes of a compare.
struct StopLanes {
  __m128i lanes[4];
};

inline StopLanes StopLanesOf(const StopSet& set) {
  return {
      {_mm_set1_epi8(set[0]), _mm_set1_epi8(set[1]), _mm_set1_epi8(set[2]), _mm_set1_epi8(set[3])}};
}

/// 0xFF in each lane of `chunk` that holds a byte of the set, 0 in the rest.
inline __m128i StopsIn(__m128i chunk, const StopLanes& stops) {
  return _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(chunk, stops.lanes[0]), _mm_cmpeq_epi8(chunk, stops.lanes[1])),
      _mm_or_si128(_mm_cmpeq_epi8(chunk, stops.lanes[2]), _mm_cmpeq_epi8(chunk, stops.lanes[3])));
}
#endif

// Eight bytes a step in a 64-bit word, on any processor: each byte's high bit
// tells whether the byte is what was looked for. No carry crosses from byte
// to byte, so every byte is told exactly, not only the first.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

/// The eight bytes from `bytes` as a word, the first in its lowest byte.
inline std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// The high bit of each byte of `word` that is zero, and no other bit.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLowBits = ~kHighBits;
  return ~(((word & kLowBits) + kLowBits) | word | kLowBits);
}

/// `byte` in every byte of a word.
constexpr std::uint64_t EveryByte(char byte) {
  return kEachByte * static_cast<unsigned char>(byte);
}

/// The high bit of each byte of `word` that equals the byte that `pattern`
/// holds in every place.
constexpr std::uint64_t BytesEqual(std::uint64_t word, std::uint64_t pattern) {
  return ZeroBytes(word ^ pattern);
}

/// The stop bytes of a set, each in every byte of a word.
using StopWords = std::array<std::uint64_t, kStopBytes.size()>;

constexpr StopWords StopWordsOf(const StopSet& set) {
  StopWords words{};
  for (std::size_t i = 0; i < set.size(); ++i) words[i] = EveryByte(set[i]);
  return words;
}

/// The high bit of each byte of `word` that is in the set.
constexpr std::uint64_t StopsInWord(std::uint64_t word, const StopWords& stops) {
  std::uint64_t found = 0;
  for (std::uint64_t pattern : stops) found |= BytesEqual(word, pattern);
  return found;
}

/// The high bits of a word's bytes gathered into eight bits, the first
/// byte's lowest: each lands in the top byte of the product, and nothing else
/// does.
constexpr std::uint8_t ByteFlags(std::uint64_t highBits) {
  return static_cast<std::uint8_t>(((highBits >> 7) * 0x0102040810204080) >> 56);
}

/// A set of stop bytes made ready for the search for the end of an ordinary
/// run: its compares, built once, and its table.
struct StopSearch {
  explicit StopSearch(const LineStops& stops)
      : table(stops.table), words(StopWordsOf(stops.bytes)) {
#if defined(__SSE2__)
    lanes = StopLanesOf(stops.bytes);
#endif
  }

  StopTable table;
  StopWords words;
#if defined(__SSE2__)
  StopLanes lanes{};
#endif
};

/// The first byte of the set in [from, end), or end, one byte at a time.
inline const char* FindStopByTable(const StopSearch& search, const char* from, const char* end) {
  while (from != end && !search.table[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

/// The same eight bytes a step in a word, the rest by the table.
inline const char* FindStopByWords(const StopSearch& search, const char* from, const char* end) {
  while (end - from >= 8) {
    if (const std::uint64_t found = StopsInWord(LoadWord(from), search.words); found != 0) {
      return from + std::countr_zero(found) / 8;
    }
    from += 8;
  }
  return FindStopByTable(search, from, end);
}

#if defined(__SSE2__)
/// The same sixteen bytes a step, the rest by the table.
inline const char* FindStopByLanes(const StopSearch& search, const char* from, const char* end) {
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (int mask = _mm_movemask_epi8(StopsIn(bytes, search.lanes)); mask != 0) {
      return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
    from += 16;
  }
  return FindStopByTable(search, from, end);
}
#endif

}  // namespace tagmix
