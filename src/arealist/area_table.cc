#include "arealist/area_table.h"

#include <bit>
#include <functional>
#include <utility>

#include "base/out_of_memory.h"
#include "base/run_error.h"

namespace tagmix {

AreaTable::AreaTable(int count) {
  if (count < 0 || count > kMaxEntries) RaiseRunError(code::kSubscriptOutOfRange);
  // Running out of memory here is a fact of the run, not of the program, so it
  // becomes the run's own failure where it happens.
  WithMemory(code::kOutOfMemory, [&] { entries_.resize(static_cast<std::size_t>(count)); });
}

void AreaTable::Set(int number, AreaEntry area) {
  entry(number) = std::move(area);
  indexCurrent_ = false;
}

std::uint32_t AreaTable::HashOf(std::string_view tag) {
  std::size_t hash = std::hash<std::string_view>{}(tag);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The index is built in one sweep from the last entry down, so that of
// several entries with one tag the lowest number is the one that stays.
// At most half the slots are used, which keeps the probe runs short.
void AreaTable::BuildIndex() const {
  // All the memory the index needs is had here; the sweep below takes none.
  WithMemory(code::kOutOfMemory, [&] {
    index_.assign(std::bit_ceil(2 * entries_.size() + 2), Slot{});
    std::size_t bytes = 0;
    for (const AreaEntry& area : entries_) bytes += area.tag.size();
    tagBytes_.clear();
    tagBytes_.reserve(bytes);
  });
  const std::size_t mask = index_.size() - 1;
  for (int number = count(); number >= 1; --number) {
    const std::string& tag = entry(number).tag;
    std::uint32_t hash = HashOf(tag);
    std::size_t at = hash & mask;
    while (index_[at].number != 0 && !(index_[at].hash == hash && TagOf(index_[at]) == tag)) {
      at = (at + 1) & mask;
    }
    if (index_[at].number == 0) {
      // Lines are at most 32,766 bytes and the table at most 16,382 entries,
      // so a tag's length and offset fit their fields.
      index_[at] = Slot{hash, static_cast<std::uint32_t>(tagBytes_.size()),
                        static_cast<std::uint16_t>(tag.size()), 0};
      tagBytes_ += tag;
    }
    index_[at].number = static_cast<std::int16_t>(number);
  }
  indexCurrent_ = true;
}

int AreaTable::FindTag(std::string_view tag) const {
  if (!indexCurrent_) BuildIndex();
  const std::size_t mask = index_.size() - 1;
  std::uint32_t hash = HashOf(tag);
  for (std::size_t at = hash & mask; index_[at].number != 0; at = (at + 1) & mask) {
    if (index_[at].hash == hash && TagOf(index_[at]) == tag) return index_[at].number;
  }
  return 0;
}

}  // namespace tagmix
