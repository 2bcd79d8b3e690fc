#pragma once

#include <new>
#include <utility>

#include "base/run_error.h"

namespace tagmix {

/// Runs `step`, which needs memory from the heap. When the memory cannot be
/// had, the std::bad_alloc becomes RunError `code`: 7 ("Out of memory") for
/// the area table and a file's state or buffer, 14 ("Out of string space")
/// for text. Other exceptions pass through unchanged. This and
/// HadMemoryFor are the only places that catch std::bad_alloc.
template <typename Step>
decltype(auto) WithMemory(ErrorCode code, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    RaiseRunError(code);
  }
}

/// Runs `step` at start-up, before the error trap exists; false when it ran
/// out of memory. Other exceptions pass through unchanged.
template <typename Step>
bool HadMemoryFor(Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tagmix
