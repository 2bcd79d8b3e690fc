#pragma once

#include <cstddef>

namespace tagmix {

/// The memory for text: the lines, words and table entries the run keeps.
/// Running out of it raises RunError 14 ("Out of string space").
class TextSpace {
 public:
  explicit TextSpace(std::size_t limit) : limit_(limit) {}

  /// Takes `bytes` for text kept until the end of the run; raises 14 when
  /// they do not fit.
  void Reserve(std::size_t bytes);
  /// Raises 14 when `bytes` more would not fit, without taking them.
  void Check(std::size_t bytes) const {
    if (bytes > limit_ - used_) RaiseOutOfSpace();
  }

  std::size_t used() const { return used_; }
  /// The most bytes that Check lets pass.
  std::size_t room() const { return limit_ - used_; }

 private:
  [[noreturn]] static void RaiseOutOfSpace();

  std::size_t limit_;
  std::size_t used_ = 0;
};

}  // namespace tagmix
