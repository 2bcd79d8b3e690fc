#pragma once

#include <cstdint>

namespace tagmix {

/// The arithmetic of tagmix's counters and area numbers: values are kept as
/// single precision; expressions are worked out with a 64-bit mantissa
/// (Wide) and rounded to single precision when stored.
using Wide = long double;

/// Rounds an expression's value to the nearest single for storing. Raises
/// RunError 6 when the value is not finite or rounds beyond the largest
/// single; a value too small for single precision becomes the nearest one
/// there is, 0 below the smallest.
float StoreSingle(Wide value);

/// Checks an expression's intermediate value and hands it back: raises
/// RunError 6 when it is not finite (an overflow or an invalid operation).
Wide CheckedWide(Wide value);

/// A number used as a table index or size: rounded to the nearest integer, a
/// half to the even neighbour; raises RunError 6 outside -32768 to 32767.
std::int16_t ToInteger16(float value);

/// The greatest integer not above the value.
Wide Floor(Wide value);

}  // namespace tagmix
