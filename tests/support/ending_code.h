#pragma once

#include <optional>
#include <utility>

#include "base/run_error.h"
#include "support/raised_code.h"
#include "textio/file_table.h"

namespace tagmix::test {

/// The code that phases of a run, made by `call`, end with once the end of
/// the run has closed every file: that of the RunError the call raises, or
/// else that of the first close that fails; none when the run is done.
template <typename Call>
std::optional<ErrorCode> EndingCode(FileTable& files, Call&& call) {
  std::optional<ErrorCode> code = RaisedCode(std::forward<Call>(call)).code();
  if (std::optional<CloseFailure> failure = files.CloseAll(); failure && !code) {
    code = failure->code;
  }
  return code;
}

}  // namespace tagmix::test
