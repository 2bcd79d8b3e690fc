#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagmix {

/// One area of the area list, as its line says it.
struct AreaEntry {
  std::string path;          ///< The message path, without a pass-through mark.
  std::string tag;           ///< The echo tag, compared byte for byte.
  std::string nodes;         ///< The rest of the line after the tag; trailing blanks kept.
  bool passThrough = false;  ///< The path carried the pass-through mark.
  bool seen = false;         ///< The control file has an echomail area of this tag.
  long line = 0;             ///< Its line in the area list, for a failure to name.
};

/// The areas of the area list, numbered 1 to count() in file order, with an
/// index from tag to the lowest number that carries it. Entries start with
/// empty strings, neither pass-through nor seen.
class AreaTable {
 public:
  static constexpr int kMaxEntries = 16382;

  /// Makes room for entries 1 to `count`. Raises RunError 9 when `count` lies
  /// outside 0 to kMaxEntries (RaiseAreasDoNotFit), 7 when there is no memory
  /// for the table.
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
  /// One slot of the open-addressed index, 8 bytes: the hash of a tag, so
  /// that most probes compare no bytes, and where the tag's record stands in
  /// `records_`, plus one (0 marks a free slot). A record holds the tag's
  /// length (2 bytes), the lowest entry number that carries it (2 bytes) and
  /// its bytes, so a search that finds its tag reads the index and one
  /// record, and the index stays small enough to be found in the cache.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t record = 0;
  };
  static constexpr std::size_t kRecordHead = 4;
  const char* RecordOf(const Slot& slot) const { return records_.data() + slot.record - 1; }
  bool HoldsTag(const Slot& slot, std::string_view tag) const;
  int NumberOf(const Slot& slot) const;
  static std::uint32_t HashOf(std::string_view tag);
  void BuildIndex() const;

  std::vector<AreaEntry> entries_;
  mutable std::vector<Slot> index_;
  mutable std::string records_;
  mutable bool indexCurrent_ = false;
};

/// Raises RunError 9 ("Subscript out of range"): the area list holds more
/// areas than the table can have, or not the number it was made for.
[[noreturn]] void RaiseAreasDoNotFit();

}  // namespace tagmix
