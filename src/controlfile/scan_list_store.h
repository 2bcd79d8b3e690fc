#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arealist/area_table.h"
#include "base/line_end.h"

namespace tagmix {

/// The scan lines of a table's entries, each put together by ScanLines the
/// first time it is asked for and kept in one block of text, so that every
/// further area of the same echo is written with one copy. What it keeps is
/// a copy of what the entry says; it charges no text space.
class ScanListStore {
 public:
  /// A store for the entries of `table`, which must outlive it, whose lines
  /// end in `lineEnd`. Raises 7 when there is no memory for the table of
  /// where the lines stand.
  ScanListStore(const AreaTable& table, LineEnd lineEnd);

  /// Asks the processor to fetch entry `number`'s lines, if they are put
  /// together already, while the caller does other work; changes nothing.
  void Prefetch(int number) const {
    const Span& span = spans_[static_cast<std::size_t>(number - 1)];
    const char* lines = text_.data() + span.offset;
    for (std::uint32_t at = 0; at < span.size; at += kCacheLine) __builtin_prefetch(lines + at);
  }

  /// ScanLines(table.entry(number), lineEnd), put together on the first call for
  /// `number` (1 to count()). Valid until the next call. Raises as ScanLines
  /// does, and 14 when there is no memory for the text.
  std::string_view LinesOf(int number) {
    const Span& span = spans_[static_cast<std::size_t>(number - 1)];
    if (span.size != 0) return {text_.data() + span.offset, span.size};
    return PutTogether(number);
  }

 private:
  static constexpr std::uint32_t kCacheLine = 64;

  /// Where an entry's lines stand in `text_`; a size of 0 marks lines not
  /// yet put together (they are never empty).
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  /// Puts entry `number`'s lines together, keeps them and returns them.
  std::string_view PutTogether(int number);

  const AreaTable& table_;
  LineEnd lineEnd_;
  std::vector<Span> spans_;
  std::string text_;
};

}  // namespace tagmix
