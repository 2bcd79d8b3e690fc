#include "controlfile/scan_list_store.h"

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "controlfile/scan_list_writer.h"

namespace tagmix {

// Where the entries' lines stand is the state of the table's entries: its
// memory is 7, as theirs is; the lines are text, 14, as ScanLines's own are.
ScanListStore::ScanListStore(const AreaTable& table, LineEnd lineEnd)
    : table_(table), lineEnd_(lineEnd) {
  WithMemory(code::kOutOfMemory, [&] { spans_.resize(static_cast<std::size_t>(table.count())); });
}

std::string_view ScanListStore::PutTogether(int number) {
  const std::string lines = ScanLines(table_.entry(number), lineEnd_);
  // Lines are at most 32,766 bytes and an entry has at most that many
  // nodes, so a store of 16,382 entries stays far below 4 GiB.
  Span added{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(lines.size())};
  WithMemory(code::kOutOfStringSpace, [&] { text_ += lines; });
  spans_[static_cast<std::size_t>(number - 1)] = added;
  return std::string_view(text_).substr(added.offset, added.size);
}

}  // namespace tagmix
