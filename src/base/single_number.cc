#include "base/single_number.h"

#include <cmath>

#include "base/run_error.h"

namespace tagmix {

float StoreSingle(Wide value) {
  // The conversion rounds to the nearest single; only a value past the
  // largest single by half a unit or more rounds to infinity, and that is
  // the overflow. Values too small for single precision quietly become the
  // nearest one there is, 0 below the smallest.
  const float stored = static_cast<float>(CheckedWide(value));
  if (std::isinf(stored)) RaiseRunError(code::kOverflow);
  return stored;
}

Wide CheckedWide(Wide value) {
  if (!std::isfinite(value)) RaiseRunError(code::kOverflow);
  return value;
}

std::int16_t ToInteger16(float value) {
  const Wide lower = std::floor(static_cast<Wide>(value));
  const Wide fraction = static_cast<Wide>(value) - lower;
  const bool lowerIsOdd = std::fmod(lower, 2.0L) != 0;
  const Wide rounded = fraction > 0.5L || (fraction == 0.5L && lowerIsOdd) ? lower + 1 : lower;
  // Written so that a NaN fails the test as well.
  if (!(rounded >= -32768 && rounded <= 32767)) RaiseRunError(code::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

Wide Floor(Wide value) { return std::floor(value); }

}  // namespace tagmix
