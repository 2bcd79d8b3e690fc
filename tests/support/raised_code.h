#pragma once

#include <optional>
#include <ostream>

#include "base/run_error.h"

namespace tagmix::test {

/// What a call raised: the code of its RunError, or none. It compares equal to
/// that code and to the code's number, 0 standing for none, so that a test
/// writes the code it expects either way (`code::kDiskFull` or 61).
class Raised {
 public:
  explicit Raised(std::optional<ErrorCode> code) : code_(code) {}
  std::optional<ErrorCode> code() const { return code_; }
  int number() const { return code_ ? CodeNumber(*code_) : 0; }

  friend bool operator==(Raised raised, int number) { return raised.number() == number; }
  friend bool operator==(Raised raised, ErrorCode code) { return raised.code_ == code; }
  friend bool operator==(Raised raised, std::optional<ErrorCode> code) {
    return raised.code_ == code;
  }
  friend void PrintTo(Raised raised, std::ostream* out) { *out << raised.number(); }

 private:
  std::optional<ErrorCode> code_;
};

/// Shows a code by its number in test failures.
inline void PrintTo(ErrorCode code, std::ostream* out) { *out << CodeNumber(code); }

/// The code of the RunError that the call raises, or none.
template <typename Call>
Raised RaisedCode(Call&& call) {
  try {
    call();
  } catch (const RunError& error) {
    return Raised(error.code());
  }
  return Raised(std::nullopt);
}

}  // namespace tagmix::test
