#include "base/memory_reserve.h"

#include <cassert>
#include <cstdlib>

namespace tagmix {

namespace {

// The new handler is a plain function, so the reserve it gives back is kept
// here; MemoryReserve allows only one at a time.
void* reserve = nullptr;

void GiveBack() {
  std::free(reserve);
  reserve = nullptr;
}

// Called by operator new when the heap has refused. Returning would make it
// try again, and the retry could live on the reserve and leave nothing for
// the report; so the reserve is given back and the failure thrown at once.
void OnHeapExhausted() {
  if (reserve != nullptr) GiveBack();
  throw std::bad_alloc();
}

}  // namespace

MemoryReserve::MemoryReserve(std::size_t bytes) noexcept {
  assert(reserve == nullptr && "only one MemoryReserve at a time");
  // Straight from the heap: a refused operator new would throw, and with the
  // heap that short the exception itself might find no memory.
  reserve = std::malloc(bytes);
  if (reserve == nullptr) return;
  held_ = true;
  previous_ = std::set_new_handler(OnHeapExhausted);
}

MemoryReserve::~MemoryReserve() {
  if (!held_) return;
  std::set_new_handler(previous_);
  if (reserve != nullptr) GiveBack();
}

}  // namespace tagmix
