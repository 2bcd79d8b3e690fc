#include "controlfile/scan_list_store.h"

#include <new>

#include "base/run_error.h"
#include "controlfile/scan_list_writer.h"

namespace tagmix {

ScanListStore::ScanListStore(const AreaTable& table) : table_(table) {
  try {
    spans_.resize(static_cast<std::size_t>(table.count()));
  } catch (const std::bad_alloc&) {
    RaiseRunError(code::kOutOfMemory);
  }
}

std::string_view ScanListStore::PutTogether(int number) {
  const std::string lines = ScanLines(table_.entry(number));
  // Lines are at most 32,766 bytes and an entry has at most that many
  // nodes, so a store of 16,382 entries stays far below 4 GiB.
  Span added{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(lines.size())};
  try {
    text_ += lines;
  } catch (const std::bad_alloc&) {
    RaiseRunError(code::kOutOfStringSpace);
  }
  spans_[static_cast<std::size_t>(number - 1)] = added;
  return std::string_view(text_).substr(added.offset, added.size);
}

}  // namespace tagmix
