#include "support/allocation_faults.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>

namespace tagmix::test {

namespace {

struct Counting {
  bool armed = false;
  int uncounted = 0;
  AllocationFault fault;
  std::size_t counted = 0;
  std::size_t failed = 0;
  std::size_t swallowed = 0;
};

// Constant-initialised: operator new runs before any dynamic initialiser.
constinit Counting counting{};

// The std::bad_alloc of a failure made here. When it goes while another
// exception is in flight, it was raised again as that one, as WithMemory
// raises a RunError; when it goes with none in flight, a handler caught it
// and ended it there, unless a no-throw operator new answered it with null.
class MadeFailure : public std::bad_alloc {
 public:
  ~MadeFailure() override {
    if (!answered_ && std::uncaught_exceptions() == 0) ++counting.swallowed;
  }
  void Answered() { answered_ = true; }

 private:
  bool answered_ = false;
};

bool FailsNow(std::size_t size) {
  if (!counting.armed || counting.uncounted != 0) return false;
  const AllocationFault& fault = counting.fault;
  if (size < fault.minimumBytes || size > fault.maximumBytes) return false;
  ++counting.counted;
  if (fault.nth == 0) return false;
  bool fails = counting.counted == fault.nth || (fault.fromThenOn && counting.counted > fault.nth);
  if (fails) ++counting.failed;
  return fails;
}

// What operator new does while the heap keeps refusing: the new handler is
// given its chance for as long as there is one, then the failure is thrown.
// A handler that throws std::bad_alloc itself (the run's memory reserve
// does) throws it in place of this one, so it is thrown as one of ours.
[[noreturn]] void Exhausted() {
  try {
    while (std::new_handler handler = std::get_new_handler()) handler();
  } catch (const std::bad_alloc&) {
    // Thrown again below, as the failure made here.
  }
  throw MadeFailure();
}

// The no-throw forms: null in place of the failure.
template <typename Allocation>
void* OrNull(Allocation allocation) noexcept {
  try {
    return allocation();
  } catch (MadeFailure& failure) {
    failure.Answered();
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <typename Obtain>
void* Allocate(std::size_t size, Obtain obtain) {
  if (size == 0) size = 1;
  if (FailsNow(size)) Exhausted();
  for (;;) {
    if (void* memory = obtain(size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* Allocate(std::size_t size) {
  return Allocate(size, [](std::size_t n) { return std::malloc(n); });
}

// Over-aligned memory from malloc, on every system: room for the alignment
// and for the pointer malloc gave, kept just before the block handed out.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  auto align = static_cast<std::uintptr_t>(alignment);
  return Allocate(size, [align](std::size_t n) -> void* {
    void* raw = std::malloc(n + align + sizeof(void*));
    if (raw == nullptr) return nullptr;
    char* const first = static_cast<char*>(raw) + sizeof(void*);
    char* const start = first + (align - reinterpret_cast<std::uintptr_t>(first) % align) % align;
    reinterpret_cast<void**>(start)[-1] = raw;
    return start;
  });
}

void FreeAligned(void* memory) {
  if (memory != nullptr) std::free(static_cast<void**>(memory)[-1]);
}

}  // namespace

AllocationFaults::AllocationFaults(AllocationFault fault) {
  assert(!counting.armed && "one AllocationFaults at a time");
  counting.fault = fault;
  counting.counted = 0;
  counting.failed = 0;
  counting.swallowed = 0;
  counting.armed = true;
}

AllocationFaults::~AllocationFaults() { counting.armed = false; }

std::size_t AllocationFaults::counted() const { return counting.counted; }
std::size_t AllocationFaults::failed() const { return counting.failed; }
std::size_t AllocationFaults::swallowed() const { return counting.swallowed; }

UncountedAllocations::UncountedAllocations() { Begin(); }
UncountedAllocations::~UncountedAllocations() { End(); }
void UncountedAllocations::Begin() { ++counting.uncounted; }
void UncountedAllocations::End() noexcept { --counting.uncounted; }

}  // namespace tagmix::test

// The replacements: every form, so that no allocation made by one pair is
// freed by another (the sanitizers' own operator new and delete included).

void* operator new(std::size_t size) { return tagmix::test::Allocate(size); }
void* operator new[](std::size_t size) { return tagmix::test::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return tagmix::test::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return tagmix::test::AllocateAligned(size, alignment);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tagmix::test::OrNull([size] { return tagmix::test::Allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tagmix::test::OrNull([size] { return tagmix::test::Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tagmix::test::OrNull(
      [size, alignment] { return tagmix::test::AllocateAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tagmix::test::OrNull(
      [size, alignment] { return tagmix::test::AllocateAligned(size, alignment); });
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { tagmix::test::FreeAligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept {
  tagmix::test::FreeAligned(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  tagmix::test::FreeAligned(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  tagmix::test::FreeAligned(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  tagmix::test::FreeAligned(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  tagmix::test::FreeAligned(memory);
}
