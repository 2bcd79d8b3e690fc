#pragma once

#include <cstddef>

namespace tagmix::test {

/// Which allocations fail: the nth of those whose size lies in the window,
/// and with `fromThenOn` every later one in it too, as on a heap that stays
/// exhausted.
struct AllocationFault {
  std::size_t nth = 0;  ///< 1-based among the counted allocations; 0 for none.
  std::size_t minimumBytes = 0;
  std::size_t maximumBytes = static_cast<std::size_t>(-1);
  bool fromThenOn = false;
};

/// While one lives, every allocation through operator new in this process is
/// counted, unless an UncountedAllocations lives too, and the chosen ones fail
/// as they do when the heap is exhausted: operator new calls the new handler
/// for as long as there is one, then throws std::bad_alloc. The whole family
/// of operator new and delete is replaced for the test program, on malloc and
/// free, so that the sanitizers see matching pairs; with none alive, nothing
/// is counted and nothing fails. One at a time.
class AllocationFaults {
 public:
  explicit AllocationFaults(AllocationFault fault = {});
  ~AllocationFaults();
  AllocationFaults(const AllocationFaults&) = delete;
  AllocationFaults& operator=(const AllocationFaults&) = delete;

  /// The allocations counted so far, failed ones included.
  std::size_t counted() const;
  /// The allocations made to fail so far.
  std::size_t failed() const;
  /// The failures so far whose std::bad_alloc a handler caught and ended
  /// there, not raised again as another exception (as WithMemory raises its
  /// RunError) nor answered with null by a no-throw operator new: in a run,
  /// a lack of memory that only the run's backstop took.
  std::size_t swallowed() const;
};

/// While one lives, allocations are neither counted nor failed: those of a
/// test host, which stands for the operating system, not for the program.
class UncountedAllocations {
 public:
  UncountedAllocations();
  ~UncountedAllocations();
  UncountedAllocations(const UncountedAllocations&) = delete;
  UncountedAllocations& operator=(const UncountedAllocations&) = delete;

  /// The same as a bracket, for a caller that cannot keep an object alive
  /// across what it leaves uncounted: each Begin is matched by one End.
  static void Begin();
  static void End() noexcept;
};

}  // namespace tagmix::test
