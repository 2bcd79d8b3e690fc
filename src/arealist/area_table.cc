#include "arealist/area_table.h"

#include <bit>
#include <cstring>
#include <utility>

#include "base/out_of_memory.h"
#include "base/run_error.h"

namespace tagmix {

void RaiseAreasDoNotFit() { RaiseRunError(code::kSubscriptOutOfRange); }

AreaTable::AreaTable(int count) {
  if (count < 0 || count > kMaxEntries) RaiseAreasDoNotFit();
  // Running out of memory here is a fact of the run, not of the program, so it
  // becomes the run's own failure where it happens.
  WithMemory(code::kOutOfMemory, [&] { entries_.resize(static_cast<std::size_t>(count)); });
}

void AreaTable::Set(int number, AreaEntry area) {
  entry(number) = std::move(area);
  indexCurrent_ = false;
}

// Tags are short: eight bytes a step, the last few as one partial word, and
// a final mix so that the low bits, which pick the slot, depend on them all.
std::uint32_t AreaTable::HashOf(std::string_view tag) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  const char* bytes = tag.data();
  std::size_t left = tag.size();
  std::uint64_t hash = tag.size() * kMultiplier;
  for (; left >= 8; left -= 8, bytes += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = std::rotl((hash ^ word) * kMultiplier, 29);
  }
  // The last one to seven bytes, from two loads that may overlap.
  std::uint64_t tail = 0;
  if (left >= 4) {
    std::uint32_t front;
    std::uint32_t back;
    std::memcpy(&front, bytes, 4);
    std::memcpy(&back, bytes + left - 4, 4);
    tail = front | std::uint64_t{back} << 32;
  } else if (left != 0) {
    tail = std::uint64_t{static_cast<unsigned char>(bytes[0])} |
           std::uint64_t{static_cast<unsigned char>(bytes[left / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(bytes[left - 1])} << 16;
  }
  hash = (hash ^ tail) * kMultiplier;
  hash ^= hash >> 32;
  hash *= 0xFF51AFD7ED558CCDu;
  return static_cast<std::uint32_t>(hash ^ (hash >> 29));
}

bool AreaTable::HoldsTag(const Slot& slot, std::string_view tag) const {
  const char* record = RecordOf(slot);
  std::uint16_t length;
  std::memcpy(&length, record, sizeof length);
  return length == tag.size() && std::memcmp(record + kRecordHead, tag.data(), length) == 0;
}

int AreaTable::NumberOf(const Slot& slot) const {
  std::int16_t number;
  std::memcpy(&number, RecordOf(slot) + sizeof(std::uint16_t), sizeof number);
  return number;
}

// The index is built in one sweep from the last entry down, so that of
// several entries with one tag the lowest number is the one that stays.
// At most half the slots are used, which keeps the probe runs short.
void AreaTable::BuildIndex() const {
  // All the memory the index needs is had here; the sweep below takes none.
  WithMemory(code::kOutOfMemory, [&] {
    index_.assign(std::bit_ceil(2 * entries_.size() + 2), Slot{});
    std::size_t bytes = 0;
    for (const AreaEntry& area : entries_) bytes += kRecordHead + area.tag.size();
    records_.clear();
    records_.reserve(bytes);
  });
  const std::size_t mask = index_.size() - 1;
  for (int number = count(); number >= 1; --number) {
    const std::string& tag = entry(number).tag;
    std::uint32_t hash = HashOf(tag);
    std::size_t at = hash & mask;
    while (index_[at].record != 0 && !(index_[at].hash == hash && HoldsTag(index_[at], tag))) {
      at = (at + 1) & mask;
    }
    if (index_[at].record == 0) {
      // Lines are at most 32,766 bytes and the table at most 16,382 entries,
      // so a tag's length and its record's place fit their fields. The
      // records fit the room reserved above.
      index_[at] = Slot{hash, static_cast<std::uint32_t>(records_.size() + 1)};
      const std::uint16_t length = static_cast<std::uint16_t>(tag.size());
      records_.append(reinterpret_cast<const char*>(&length), sizeof length);
      records_.append(kRecordHead - sizeof length, '\0');
      records_ += tag;
    }
    const std::int16_t stored = static_cast<std::int16_t>(number);
    std::memcpy(records_.data() + index_[at].record - 1 + sizeof(std::uint16_t), &stored,
                sizeof stored);
  }
  indexCurrent_ = true;
}

int AreaTable::FindTag(std::string_view tag) const {
  if (!indexCurrent_) BuildIndex();
  const std::size_t mask = index_.size() - 1;
  std::uint32_t hash = HashOf(tag);
  for (std::size_t at = hash & mask; index_[at].record != 0; at = (at + 1) & mask) {
    if (index_[at].hash == hash && HoldsTag(index_[at], tag)) return NumberOf(index_[at]);
  }
  return 0;
}

}  // namespace tagmix
