/*
 * Collects bytes for one console stream; Put only decides on an early flush, PutEach does the
 * copying, and both reach the host through Flush.
 */
#include "textio/pending_bytes.h"

#include <algorithm>
#include <cstring>

namespace tagmix {

void PendingBytes::Put(std::string_view bytes) {
  // With 10 bytes of storage and 7 pending, 5 more send the 7 first; 12 more do too, then split 10
  // and 2.
  if (bytes.size() > storage_.size() - size_) Flush();
  PutEach(bytes);
}

void PendingBytes::PutEach(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == storage_.size()) Flush();
    const std::size_t count = std::min(bytes.size(), storage_.size() - size_);
    std::memcpy(storage_.data() + size_, bytes.data(), count);
    size_ += count;
    bytes.remove_prefix(count);
  }
}

void PendingBytes::Flush() {
  if (size_ == 0) return;
  const std::string_view bytes(storage_.data(), size_);
  switch (stream_) {
    case ConsoleStream::kStandardOutput:
      host_.WriteToConsole(bytes);
      break;
    case ConsoleStream::kStandardError:
      host_.WriteToStandardError(bytes);
      break;
  }
  size_ = 0;
}

}  // namespace tagmix
