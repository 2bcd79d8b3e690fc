#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/line_stops.h"

namespace tagmix {

#if defined(__SSE2__)
/// The stop bytes of a set, each in all sixteen lanes of a compare.
struct StopLanes {
  __m128i lanes[kStopBytes.size()];
};

inline StopLanes StopLanesOf(const StopSet& set) {
  StopLanes stops{};
  for (std::size_t i = 0; i < set.size(); ++i) stops.lanes[i] = _mm_set1_epi8(set[i]);
  return stops;
}

/// 0xFF in each lane of `chunk` that holds a byte of the set, 0 in the rest.
inline __m128i StopsIn(__m128i chunk, const StopLanes& stops) {
  __m128i hits = _mm_cmpeq_epi8(chunk, stops.lanes[0]);
  for (std::size_t i = 1; i < kStopBytes.size(); ++i) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, stops.lanes[i]));
  }
  return hits;
}
#endif

/// The first byte of the set in [from, end), or end. The scan for the end of
/// an ordinary run is the inner loop of the whole program: sixteen bytes a
/// step where the processor allows, the table for the rest. Called with a
/// set known when it is compiled, the compares are built once.
inline const char* FindStop(const char* from, const char* end, const LineStops& stops) {
#if defined(__SSE2__)
  const StopLanes lanes = StopLanesOf(stops.bytes);
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (int mask = _mm_movemask_epi8(StopsIn(bytes, lanes)); mask != 0) {
      return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
    from += 16;
  }
#endif
  while (from != end && !stops.table[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

}  // namespace tagmix
