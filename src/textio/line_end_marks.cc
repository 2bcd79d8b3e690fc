/*
 * Finds line ends by turning each 64 bytes of text into one 64-bit mask, so that a caller can walk
 * set bits instead of bytes. MarkLineEnds picks one of three block forms, which differ only in how
 * many bytes they compare at once, and MarkLineEndsOfPart does the same work bytewise for a
 * shorter tail. Each form looks at the byte before every byte to recognise an LF after a CR, so
 * nothing is carried between calls. The only shared state that callers can change is the limit on
 * the compare width.
 */
#include "textio/line_end_marks.h"

#include <atomic>

#include "textio/stop_search.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAGMIX_WIDE_MARKS 1
#endif

namespace tagmix {
namespace {

#if defined(__SSE2__)
// Set by LimitMarkCompares, looked at once a block. A build without SSE2 has
// the words alone, and nothing to limit.
std::atomic<MarkCompares> widestAllowed{MarkCompares::kWide};

// Each byte is compared with the stop bytes, and an LF with the byte before
// it, loaded one byte back: no carry from word to word.
std::uint64_t NarrowMarksOfWord(const char* bytes) {
  const StopLanes stops = StopLanesOf(kDiskStops.bytes);
  const __m128i returns = _mm_set1_epi8(kReturn);
  const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
  std::uint64_t marks = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    const char* at = bytes + 16 * part;
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
    // For the bytes a, CR, LF, LF, only the first LF is paired: the marks are bits 1 and 3, since
    // the second LF follows an LF.
    const __m128i paired =
        _mm_and_si128(_mm_cmpeq_epi8(chunk, lineFeeds), _mm_cmpeq_epi8(before, returns));
    const auto mask = static_cast<std::uint16_t>(
        _mm_movemask_epi8(_mm_andnot_si128(paired, StopsIn(chunk, stops))));
    // Widened before the shift, which reaches 48. A stop at byte 37 is bit 5 of part 2 and lands
    // at 32 + 5.
    marks |= std::uint64_t{mask} << (16 * part);
  }
  return marks;
}

void NarrowMarks(const char* bytes, std::size_t words, std::uint64_t* stops) {
  for (std::size_t word = 0; word < words; ++word) {
    stops[word] = NarrowMarksOfWord(bytes + 64 * word);
  }
}
#endif

// The same in eight words of eight bytes, each with the word one byte back
// for the byte before every byte.
std::uint64_t WordMarksOfWord(const char* bytes) {
  constexpr StopWords kStops = StopWordsOf(kDiskStops.bytes);
  constexpr std::uint64_t kReturns = EveryByte(kReturn);
  constexpr std::uint64_t kLineFeeds = EveryByte(kLineFeed);
  std::uint64_t marks = 0;
  for (std::size_t part = 0; part < 8; ++part) {
    const char* at = bytes + 8 * part;
    const std::uint64_t word = LoadWord(at);
    // Loading from one byte back puts each byte's predecessor in the same position as the byte
    // itself, so the two results can be combined directly.
    const std::uint64_t paired =
        BytesEqual(word, kLineFeeds) & BytesEqual(LoadWord(at - 1), kReturns);
    marks |= std::uint64_t{ByteFlags(StopsInWord(word, kStops) & ~paired)} << (8 * part);
  }
  return marks;
}

void WordMarks(const char* bytes, std::size_t words, std::uint64_t* stops) {
  for (std::size_t word = 0; word < words; ++word) {
    stops[word] = WordMarksOfWord(bytes + 64 * word);
  }
}

#if defined(TAGMIX_WIDE_MARKS)
__attribute__((target("avx2"))) inline __m256i WideStopsIn(__m256i chunk, const __m256i* stops) {
  // The four compares are written out by hand, so a fifth stop byte would otherwise go unnoticed
  // here.
  static_assert(kStopBytes.size() == 4, "the 32-byte compares take four stop bytes");
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(chunk, stops[0]), _mm256_cmpeq_epi8(chunk, stops[1])),
      _mm256_or_si256(_mm256_cmpeq_epi8(chunk, stops[2]), _mm256_cmpeq_epi8(chunk, stops[3])));
}

// Compiled for AVX2 whatever the build targets, so it may run only after HasWideCompares has
// returned true.
__attribute__((target("avx2"))) void WideMarks(const char* bytes, std::size_t words,
                                               std::uint64_t* stops) {
  __m256i lanes[kStopBytes.size()];
  for (std::size_t i = 0; i < kStopBytes.size(); ++i) {
    lanes[i] = _mm256_set1_epi8(kDiskStops.bytes[i]);
  }
  const __m256i returns = _mm256_set1_epi8(kReturn);
  const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t bits = 0;
    for (std::size_t part = 0; part < 2; ++part) {
      const char* at = bytes + 64 * word + 32 * part;
      const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
      const __m256i paired =
          _mm256_and_si256(_mm256_cmpeq_epi8(chunk, lineFeeds), _mm256_cmpeq_epi8(before, returns));
      // The mask comes back as a signed int. Without the unsigned cast, a stop at byte 31 would
      // sign-extend when widened and mark bytes 32 to 63 of the word too.
      const auto mask = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_andnot_si256(paired, WideStopsIn(chunk, lanes))));
      bits |= std::uint64_t{mask} << (32 * part);
    }
    stops[word] = bits;
  }
}

bool HasWideCompares() {
  // The processor is asked once, on the first call; later calls reuse the answer.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

// A count above 64 would shift past the width of the mask; a count of 0 gives 0 and reads nothing.
std::uint64_t MarkLineEndsOfPart(const char* bytes, std::size_t count) {
  std::uint64_t marks = 0;
  // The byte before each one; the first is the byte before `bytes`.
  const char* before = bytes - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const char byte = bytes[i];
    // The byte before is read only when this one is an LF.
    const bool paired = byte == kLineFeed && before[i] == kReturn;
    // Where char is signed, a byte such as 0xE9 would be the index -23 without the cast; with it,
    // 233.
    if (kDiskStops.table[static_cast<unsigned char>(byte)] && !paired) {
      marks |= std::uint64_t{1} << i;
    }
  }
  return marks;
}

MarkCompares MarkComparesInUse() {
#if defined(__SSE2__)
  const MarkCompares widest = widestAllowed.load(std::memory_order_relaxed);
#if defined(TAGMIX_WIDE_MARKS)
  if (widest == MarkCompares::kWide && HasWideCompares()) return MarkCompares::kWide;
#endif
  // Also reached with the limit at kWide on a processor without AVX2, which then gets the 16-byte
  // compares.
  if (widest != MarkCompares::kWords) return MarkCompares::kNarrow;
#endif
  return MarkCompares::kWords;
}

void LimitMarkCompares([[maybe_unused]] MarkCompares widest) {
#if defined(__SSE2__)
  // Relaxed order is enough: no other data is published through the limit, and the choice changes
  // the speed, not the marks.
  widestAllowed.store(widest, std::memory_order_relaxed);
#endif
}

// The byte before the front must be readable and meaningful: a stale CR there would hide an LF at
// the front. Each output word is overwritten, not merged.
void MarkLineEnds(const char* bytes, std::size_t words, std::uint64_t* stops) {
#if defined(__SSE2__)
  // Read once, so a limit changed meanwhile takes effect from the next call.
  const MarkCompares compares = MarkComparesInUse();
#if defined(TAGMIX_WIDE_MARKS)
  if (compares == MarkCompares::kWide) {
    WideMarks(bytes, words, stops);
    return;
  }
#endif
  if (compares == MarkCompares::kNarrow) {
    NarrowMarks(bytes, words, stops);
    return;
  }
#endif
  WordMarks(bytes, words, stops);
}

}  // namespace tagmix
