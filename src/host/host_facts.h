#pragma once

#include <cstddef>
#include <string>

namespace tagmix {

/// A DOS version number: major 2 and minor 10 is DOS 2.10.
struct DosVersion {
  int major = 0;
  int minor = 0;
};

/// The memory every host offers for text: 1 GiB. The systems give memory on
/// demand, so this only bounds what a run may keep.
inline constexpr std::size_t kTextMemoryLimit = std::size_t{1} << 30;

/// What the host tells about the process once, at the start: none of it
/// changes while the program runs.
struct HostFacts {
  /// The text that followed the program's name on the command line, as the
  /// host has it (on POSIX: the arguments joined with one blank each).
  std::string commandTail;
  /// The DOS version the host offers.
  DosVersion systemVersion;
  /// Bytes available for text: stored lines, words and table entries.
  std::size_t textMemoryLimit = 0;
  /// Whether the run can say on which drive the working directory is. When
  /// not (the drive map names the host's own drive letter, yet none of the
  /// mapped drives holds the working directory), the run stops at start.
  bool currentDirectoryOnDrive = true;
  /// Whether standard input, output and error are open. When one is closed
  /// and the host has nothing to put in its place, the first file opened
  /// would take its number and the console's reports would land in that
  /// file: the run stops at start.
  bool standardHandlesOpen = true;
  /// Whether the stack the run needs could be had. When not, the run stops
  /// at start with "Out of memory" before it throws anything, since the
  /// unwinding of an exception takes stack of its own; the host then gathers
  /// nothing else.
  bool stackMapped = true;
};

}  // namespace tagmix
