#pragma once

#include <new>
#include <utility>

#include "base/run_error.h"

namespace tagmix {

/// Runs `step`, which needs memory from the heap. When the memory cannot be
/// had, the std::bad_alloc becomes RunError `code`: 7 ("Out of memory") for
/// the area table and a file's state or buffer, 14 ("Out of string space")
/// for text. Other exceptions pass through unchanged.
///
/// This is the one way tagmix meets a lack of memory: the code is chosen
/// where the kind of data is known, and raised where the failure happens.
/// Besides it, only the run's backstop (run/run.cc) catches std::bad_alloc,
/// for an allocation that no WithMemory covers.
template <typename Step>
decltype(auto) WithMemory(ErrorCode code, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    RaiseRunError(code);
  }
}

}  // namespace tagmix
