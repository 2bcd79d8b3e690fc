#pragma once

#include <windows.h>

#include <cstddef>

#include "host/file_host.h"

namespace tagmix::windows {

/// The most bytes handed to ReadFile or WriteFile at once: they count in a
/// DWORD, and a gibibyte stays well inside it.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

/// Hands all the bytes to a handle, a piece at a time and again after a
/// write that took only part of them, for files, the console and standard
/// error alike; what was taken and, where it stopped short, the fault. A
/// write that takes nothing and says nothing has no room left: kDiskFull.
TransferResult WriteAll(HANDLE handle, const char* data, std::size_t size);

}  // namespace tagmix::windows
