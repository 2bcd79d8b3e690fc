#pragma once

#include <cstdint>

#include "base/run_error.h"

namespace tagmix::test {

/// The code of the RunError that the call raises; 0 when it raises none.
template <typename Call>
std::int16_t RaisedCode(Call&& call) {
  try {
    call();
  } catch (const RunError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace tagmix::test
