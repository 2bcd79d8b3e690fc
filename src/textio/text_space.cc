/*
 * Counts text memory against its limit; checking before adding keeps limit_ - used_ from wrapping.
 */
#include "textio/text_space.h"

#include "base/run_error.h"

namespace tagmix {

void TextSpace::Reserve(std::size_t bytes) {
  Check(bytes);
  used_ += bytes;
}

void TextSpace::RaiseOutOfSpace() { RaiseRunError(code::kOutOfStringSpace); }

}  // namespace tagmix
