#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagmix {

/// One area of the area list.
struct AreaEntry {
  std::string path;   ///< First word; a leading "#" marks a pass-through area.
  std::string tag;    ///< The echo tag, compared byte for byte.
  std::string nodes;  ///< The rest of the line after the tag; trailing blanks kept.
  std::int16_t seen = 0;
};

/// The areas of the area list, numbered 1 to count() in file order, with an
/// index from tag to the lowest number that carries it. Entries start with
/// empty strings and `seen` 0.
class AreaTable {
 public:
  static constexpr int kMaxEntries = 16382;

  /// Makes room for entries 1 to `count`. Raises RunError 9 when `count` lies
  /// outside 0 to kMaxEntries, 7 when there is no memory for the table.
  explicit AreaTable(int count);

  int count() const { return static_cast<int>(entries_.size()); }
  /// Entry `number`, 1 to count(). Its tag must be changed only through Set,
  /// which keeps the index in step; the other fields may be changed here.
  AreaEntry& entry(int number) { return entries_[static_cast<std::size_t>(number - 1)]; }
  const AreaEntry& entry(int number) const {
    return entries_[static_cast<std::size_t>(number - 1)];
  }
  /// Stores entry `number` (1 to count()), replacing what it held.
  void Set(int number, AreaEntry area);
  /// The lowest entry number whose tag equals `tag` byte for byte, or 0 when
  /// none does: what a search from entry 1 up would find, in constant time.
  /// The first search after a Set builds the index; raises RunError 7 when
  /// there is no memory for it.
  int FindTag(std::string_view tag) const;

 private:
  /// One slot of the open-addressed index: an entry number (0 for a free
  /// slot), the hash of its tag, so that most probes compare no bytes, and
  /// where the tag's bytes stand in `tagBytes_`. The index and the tags it
  /// compares lie together, apart from the entries, so a search touches
  /// little memory.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::int16_t number = 0;
  };
  std::string_view TagOf(const Slot& slot) const {
    return std::string_view(tagBytes_).substr(slot.offset, slot.length);
  }
  static std::uint32_t HashOf(std::string_view tag);
  void BuildIndex() const;

  std::vector<AreaEntry> entries_;
  mutable std::vector<Slot> index_;
  mutable std::string tagBytes_;
  mutable bool indexCurrent_ = false;
};

}  // namespace tagmix
