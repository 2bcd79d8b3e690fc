#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tagmix {

/// What reading a DOS device gives. No device is ever opened as the system's
/// own: the keyboard and the console stand for standard input, the screen,
/// the serial and the printer ports for an input that ends at once.
enum class DeviceInput : std::uint8_t {
  kStandardInput,  ///< KYBD, CONS.
  kEndsAtOnce,     ///< SCRN, COM1, COM2, LPT1, LPT2, LPT3.
  kUnavailable,    ///< PIPE: refused as a device that is not there.
};

/// A DOS device that a file name can name.
struct Device {
  std::string_view name;  ///< In capitals: "KYBD".
  DeviceInput input;
};

/// The device that a name of the device form names: at least five
/// characters, the fifth ":", the first four one of the DOS device names
/// without regard to case ("cons:" and "CONS:X" name CONS). None for any
/// other name. Takes no memory.
std::optional<Device> DeviceOfName(std::string_view name);

}  // namespace tagmix
