#include "textio/line_end_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAGMIX_WIDE_MARKS 1
#endif

namespace tagmix {
namespace {

// Each byte is compared with the four stop bytes, and an LF with the byte
// before it, loaded one byte back: no carry from word to word.
std::uint64_t NarrowMarksOfWord(const char* bytes) {
  std::uint64_t stops = 0;
#if defined(__SSE2__)
  const __m128i returns = _mm_set1_epi8(kReturn);
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  const __m128i nuls = _mm_set1_epi8(kNul);
  const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
  for (int part = 0; part < 4; ++part) {
    const char* at = bytes + 16 * part;
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    __m128i feeds = _mm_cmpeq_epi8(chunk, lineFeeds);
    __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, returns), feeds),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, nuls), _mm_cmpeq_epi8(chunk, ctrlZs)));
    __m128i paired = _mm_and_si128(feeds, _mm_cmpeq_epi8(before, returns));
    std::uint16_t mask =
        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(paired, special)));
    stops |= std::uint64_t{mask} << (16 * part);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const char byte = bytes[i];
    const bool stop = byte == kReturn || byte == kNul || byte == kCtrlZ ||
                      (byte == kLineFeed && bytes[i - 1] != kReturn);
    if (stop) stops |= std::uint64_t{1} << i;
  }
#endif
  return stops;
}

#if defined(TAGMIX_WIDE_MARKS)
__attribute__((target("avx2"))) void WideMarks(const char* bytes, std::size_t words,
                                               std::uint64_t* stops) {
  const __m256i returns = _mm256_set1_epi8(kReturn);
  const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
  const __m256i nuls = _mm256_set1_epi8(kNul);
  const __m256i ctrlZs = _mm256_set1_epi8(kCtrlZ);
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 2; ++part) {
      const char* at = bytes + 64 * word + 32 * part;
      __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
      __m256i feeds = _mm256_cmpeq_epi8(chunk, lineFeeds);
      __m256i special = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpeq_epi8(chunk, returns), feeds),
          _mm256_or_si256(_mm256_cmpeq_epi8(chunk, nuls), _mm256_cmpeq_epi8(chunk, ctrlZs)));
      __m256i paired = _mm256_and_si256(feeds, _mm256_cmpeq_epi8(before, returns));
      std::uint32_t mask =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_andnot_si256(paired, special)));
      bits |= std::uint64_t{mask} << (32 * part);
    }
    stops[word] = bits;
  }
}

bool HasWideCompares() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void MarkLineEndsNarrow(const char* bytes, std::size_t words, std::uint64_t* stops) {
  for (std::size_t word = 0; word < words; ++word)
    stops[word] = NarrowMarksOfWord(bytes + 64 * word);
}

bool MarkLineEndsWide(const char* bytes, std::size_t words, std::uint64_t* stops) {
#if defined(TAGMIX_WIDE_MARKS)
  if (HasWideCompares()) {
    WideMarks(bytes, words, stops);
    return true;
  }
#endif
  (void)bytes;
  (void)words;
  (void)stops;
  return false;
}

void MarkLineEnds(const char* bytes, std::size_t words, std::uint64_t* stops) {
  if (!MarkLineEndsWide(bytes, words, stops)) MarkLineEndsNarrow(bytes, words, stops);
}

}  // namespace tagmix
