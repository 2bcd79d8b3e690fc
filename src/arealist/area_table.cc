#include "arealist/area_table.h"

#include <new>
#include <utility>

#include "run/run_error.h"

namespace tagmix {

AreaTable::AreaTable(int count) {
  if (count < 0 || count > kMaxEntries) RaiseRunError(code::kSubscriptOutOfRange);
  // Running out of memory here is a fact of the run, not of the program, so it
  // becomes the run's own failure where it happens.
  try {
    entries_.resize(static_cast<std::size_t>(count));
    firstWithTag_.reserve(static_cast<std::size_t>(count) + 1);
    // Fresh entries all carry the empty tag, and a search would find entry 1.
    if (count > 0) firstWithTag_.emplace(std::string(), 1);
  } catch (const std::bad_alloc&) {
    RaiseRunError(code::kOutOfMemory);
  }
}

void AreaTable::Set(int number, AreaEntry area) {
  AreaEntry& slot = entry(number);
  if (slot.tag == area.tag) {
    slot = std::move(area);
    return;
  }
  std::string oldTag = std::move(slot.tag);
  slot = std::move(area);
  try {
    auto old = firstWithTag_.find(oldTag);
    if (old != firstWithTag_.end() && old->second == number) {
      // Only lower numbers were searched before this one, so the next holder
      // of the old tag, if any, lies above it. Filling the table in order
      // finds it at once: the next entry still carries the empty tag.
      int next = ScanForTag(oldTag, number);
      if (next == 0) {
        firstWithTag_.erase(old);
      } else {
        old->second = next;
      }
    }
    auto [it, inserted] = firstWithTag_.try_emplace(slot.tag, number);
    if (!inserted && number < it->second) it->second = number;
  } catch (const std::bad_alloc&) {
    RaiseRunError(code::kOutOfMemory);
  }
}

int AreaTable::FindTag(std::string_view tag) const {
  auto it = firstWithTag_.find(tag);
  return it == firstWithTag_.end() ? 0 : it->second;
}

int AreaTable::ScanForTag(std::string_view tag, int after) const {
  for (int number = after + 1; number <= count(); ++number) {
    if (entry(number).tag == tag) return number;
  }
  return 0;
}

}  // namespace tagmix
