/*
 * Fills a FIFO before its reader comes, and learns from the kernel's count of waiting bytes when
 * the reader has emptied it.
 */
#include "posix/support/fifo_writer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "posix/support/pipes.h"

namespace tagmix::test {

void MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

FifoWriter::FifoWriter(const std::string& path, const std::string& bytes) {
  fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot fill the FIFO " + path);
  }
}

bool FifoWriter::CloseWhenRead(unsigned seconds) {
  bool read = false;
  // Polls every 10 ms, so 2 seconds give at most 200 tries; an ioctl that fails counts as not yet
  // read.
  for (unsigned tries = 0; tries < seconds * 100 && !read; ++tries) {
    int waiting = 0;
    read = ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0;
    if (!read) usleep(10000);
  }
  // Closed after a timeout too; the destructor then finds -1 and does nothing.
  CloseEnd(fd_);
  return read;
}

FifoWriter::~FifoWriter() { CloseEnd(fd_); }

}  // namespace tagmix::test
