#pragma once

#include <string>

namespace tagmix::test {

/// Makes a FIFO of that name.
void MakeFifo(const std::string& path);

/// A FIFO's writer: opens it for reading and writing (so the open does not
/// wait), puts the bytes in, and closes its end once a reader has taken them
/// all, so that the reader then meets the end of its input.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, const std::string& bytes);
  /// Waits until the bytes have been read, at most `seconds`, then closes
  /// the end. False when they were not all read in time.
  bool CloseWhenRead(unsigned seconds);
  ~FifoWriter();
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tagmix::test
