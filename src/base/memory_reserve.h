#pragma once

#include <cstddef>
#include <new>

namespace tagmix {

/// Memory held back for the report of a failure. Taken by the start-up check
/// before anything else allocates, it is given back to the heap at the first
/// allocation that fails, just before std::bad_alloc is thrown: the exception
/// objects of that failure and of the RunError it becomes, and whatever the
/// unwinding needs, then find memory, so a lack of memory can always be raised
/// and reported. Once given back it is not taken again: the run is ending.
///
/// While it lives it is the process's new handler; only one lives at a time.
class MemoryReserve {
 public:
  /// Enough for a few exception objects and the unwinding, with room to
  /// spare; small enough to stay inside the heap rather than a mapping of its
  /// own, so that giving it back makes room where small allocations look.
  static constexpr std::size_t kDefaultBytes = std::size_t{64} * 1024;

  /// Takes the reserve; held() tells whether it could be had. Never throws.
  explicit MemoryReserve(std::size_t bytes = kDefaultBytes) noexcept;
  /// Gives back what is still held and the new handler that was there before.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  /// Whether the reserve was had at start. It stays true after the reserve
  /// has been given back to report a failure.
  bool held() const { return held_; }

 private:
  bool held_ = false;
  std::new_handler previous_ = nullptr;
};

}  // namespace tagmix
