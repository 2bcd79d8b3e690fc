#pragma once

#include <cstddef>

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

/// A set of stop bytes made ready for the search for the end of an ordinary
/// run: its compares, built once, and its table.
struct StopSearch {
  explicit StopSearch(const LineStops& stops) : table(stops.table) {
#if defined(__SSE2__)
    lanes = StopLanesOf(stops.bytes);
#endif
  }

  StopTable table;
#if defined(__SSE2__)
  StopLanes lanes{};
#endif
};

}  // namespace tagmix
