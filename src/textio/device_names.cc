/*
 * Matches the front of a file name against a fixed table of DOS devices, ignoring whatever follows
 * the colon.
 */
#include "textio/device_names.h"

#include <array>

#include "base/ascii_case.h"

namespace tagmix {

namespace {

constexpr std::array<Device, 9> kDevices = {{
    {"KYBD", DeviceInput::kStandardInput},
    {"SCRN", DeviceInput::kEndsAtOnce},
    {"CONS", DeviceInput::kStandardInput},
    {"COM1", DeviceInput::kEndsAtOnce},
    {"COM2", DeviceInput::kEndsAtOnce},
    {"LPT1", DeviceInput::kEndsAtOnce},
    {"LPT2", DeviceInput::kEndsAtOnce},
    {"LPT3", DeviceInput::kEndsAtOnce},
    {"PIPE", DeviceInput::kUnavailable},
}};

// A table name of another length could never equal the prefix compared below.
constexpr std::size_t kNameLength = 4;

}  // namespace

std::optional<Device> DeviceOfName(std::string_view name) {
  // The size test keeps the index in range; "CON:" has only four characters, so it gives none.
  if (name.size() <= kNameLength || name[kNameLength] != ':') return std::nullopt;
  for (const Device& device : kDevices) {
    if (EqualIgnoringAsciiCase(device.name, name.substr(0, kNameLength))) return device;
  }
  return std::nullopt;
}

}  // namespace tagmix
