#pragma once

#include <array>
#include <cstddef>

namespace tagmix {

/// The bytes that the line rules look at.
inline constexpr char kNul = 0;
inline constexpr char kLineFeed = 10;
inline constexpr char kReturn = 13;
inline constexpr char kCtrlZ = 26;

/// The bytes that stop a run of ordinary bytes in a line of a disk file: a
/// CR or an LF ends the line, a NUL is dropped, a Ctrl-Z ends the file. Every
/// form the readers look for them in (the table, the words of eight bytes,
/// the 16- and 32-byte compares, the search, the marks) is made from this
/// list.
inline constexpr std::array<char, 4> kStopBytes{kReturn, kLineFeed, kNul, kCtrlZ};

/// The stop byte that a character device delivers as an ordinary one: a
/// device ends only when it delivers nothing.
inline constexpr char kOrdinaryOnDevice = kCtrlZ;

/// The stop bytes of a disk file or of a device, in as many places as
/// kStopBytes, so that one compare for each place serves both: on a device,
/// the place of the byte that is ordinary there holds the first stop byte
/// again, which stops nothing more.
using StopSet = std::array<char, kStopBytes.size()>;

constexpr StopSet StopSetOf(bool onDevice) {
  StopSet set = kStopBytes;
  for (char& byte : set) {
    if (onDevice && byte == kOrdinaryOnDevice) byte = kStopBytes.front();
  }
  return set;
}

static_assert(kStopBytes.front() != kOrdinaryOnDevice,
              "a device's set repeats the first stop byte in place of its ordinary one");

/// One flag per byte value: whether the byte is in the set.
using StopTable = std::array<bool, 256>;

constexpr StopTable StopTableOf(const StopSet& set) {
  StopTable table{};
  for (char byte : set) table[static_cast<unsigned char>(byte)] = true;
  return table;
}

/// A set of stop bytes in the forms that the search (see stop_search.h) takes.
struct LineStops {
  StopSet bytes;
  StopTable table;
};

inline constexpr LineStops kDiskStops{StopSetOf(false), StopTableOf(StopSetOf(false))};
inline constexpr LineStops kDeviceStops{StopSetOf(true), StopTableOf(StopSetOf(true))};

}  // namespace tagmix
