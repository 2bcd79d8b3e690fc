#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/console_host.h"

namespace tagmix {

/// The console's two streams.
enum class ConsoleStream : std::uint8_t { kStandardOutput, kStandardError };

/// Bytes for one of the console's streams, put together in storage that its
/// owner gives it and handed to the host in one write when the storage is
/// full and at each Flush. It takes no memory of its own, so that the report
/// of a failure for lack of memory is written like any other line.
class PendingBytes {
 public:
  /// The storage must outlive the pending bytes and must not be empty.
  PendingBytes(ConsoleHost& host, ConsoleStream stream, std::span<char> storage)
      : host_(host), stream_(stream), storage_(storage) {}

  /// Adds bytes of any length. Bytes that fit the storage are never split
  /// between two writes: when they do not fit what is left of it, the
  /// pending ones are handed over first.
  void Put(std::string_view bytes);
  /// Adds bytes as Put would one at a time: the pending ones are handed
  /// over whenever the storage is full and another byte comes.
  void PutEach(std::string_view bytes);
  /// Hands the pending bytes to the host; nothing when there are none.
  void Flush();

 private:
  ConsoleHost& host_;
  ConsoleStream stream_;
  std::span<char> storage_;
  std::size_t size_ = 0;
};

}  // namespace tagmix
