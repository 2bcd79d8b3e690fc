#pragma once

#include <cstdint>

namespace tagmix {

/// The arithmetic of tagmix's counters and area numbers: values are kept as
/// single precision; expressions are worked out with a 64-bit mantissa
/// (Wide) and rounded to single precision when stored.
using Wide = long double;

/// Rounds an expression's value to single precision for storing. Raises
/// RunError 6 when the value is not finite or lies beyond the single range.
float StoreSingle(Wide value);

/// Checks an expression's intermediate value: raises 6 when it is not finite.
Wide CheckedWide(Wide value);

/// A number used as a table index or size: rounded to the nearest integer, a
/// half to the even neighbour; raises 6 outside -32768 to 32767.
std::int16_t ToInteger16(float value);

/// The greatest integer not above the value.
Wide Floor(Wide value);

}  // namespace tagmix
