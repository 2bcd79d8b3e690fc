#pragma once

#include <cstdint>
#include <string_view>

namespace tagmix {

/// The bytes that end a line written out: CR LF, as DOS writes it and as the
/// board reads its control file, or LF alone, as Unix tools read text. Each
/// place that writes lines is given one and ends every line with it.
enum class LineEnd : std::uint8_t {
  kCrLf,
  kLf,
};

/// The bytes of a line end.
constexpr std::string_view LineEndBytes(LineEnd end) {
  return end == LineEnd::kLf ? std::string_view("\n") : std::string_view("\r\n");
}

}  // namespace tagmix
