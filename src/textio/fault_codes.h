#pragma once

#include <cstdint>

#include "base/run_error.h"
#include "host/fault.h"

namespace tagmix {

/// The file operations whose refusals have codes of their own.
enum class FileOperation : std::uint8_t {
  kOpenForReading,  ///< Open of a file or device for reading.
  kOpenForWriting,  ///< Open of an existing file, create, or cut off.
  kRead,            ///< Read, or close of a reader.
  kWrite,           ///< Write, or close of a writer.
  kSetRawMode,      ///< Switching a device to raw mode.
};

/// The code for a host fault in an operation: the single table that
/// maps what the host reports onto the codes of the reader, the writer and the
/// critical-error rules. `onDevice` tells a character device from a disk. A
/// short write is asked about as Fault::kDiskFull. Never called with kNone.
ErrorCode CodeForFault(FileOperation operation, Fault fault, bool onDevice);

}  // namespace tagmix
