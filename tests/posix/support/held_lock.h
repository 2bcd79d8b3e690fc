#pragma once

#include <string>

namespace tagmix::test {

/// A classic fcntl lock over a whole file, held by a helper process (so that
/// it belongs to another program) until the object goes.
class HeldLock {
 public:
  enum class Kind { kRead, kWrite };
  HeldLock(const std::string& path, Kind kind);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int pid_ = -1;
  int release_ = -1;
};

/// Whether some process other than this one holds a write lock on part of
/// the file; waits up to `seconds` for one to appear.
bool WaitForWriteLock(const std::string& path, unsigned seconds);

}  // namespace tagmix::test
