#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagmix {

/// A directory of the host as its components from the host's root, spelled
/// as the host has them: "/home/sysop/dos" is {"home", "sysop", "dos"} and
/// "/" is {}. On a host with volumes the first component names the volume
/// ({"C:", "DOS"} for C:\DOS). The table never looks inside a component.
using HostDirectory = std::vector<std::string>;

/// The components of a host's path between any of `separators`, empty ones
/// passed over: "/home/sysop/" with "/" is {"home", "sysop"}.
HostDirectory HostDirectoryOf(std::string_view path, std::string_view separators);

/// Whether two components of host directories name the same entry. The
/// table compares them byte for byte unless the host gives its own rule.
using SameComponent = std::function<bool(std::string_view, std::string_view)>;

/// One drive of the drive map as the host found it at start: the letter and
/// the host directory it stands for, resolved by the host (links followed,
/// relative names taken from the working directory). A directory that does
/// not exist or is no directory has no root: the drive is not ready.
struct MappedDrive {
  char letter = 0;  ///< A capital, "A" to "Z".
  std::optional<HostDirectory> root;
  /// The host found the directory only through a link it does not follow
  /// (one that another user put in a folder others may write): every open on
  /// the drive is refused, though the table still places the working
  /// directory by `root`.
  bool refusedLink = false;
  /// For a drive without a root, the system's error number for why its
  /// directory could not be had (missing, no directory, not to be searched);
  /// 0 where the host has none. Every open on the drive passes it up.
  int missingError = 0;
  /// For a drive without a root, the host directory its variable names, made
  /// absolute as the host would have found it, so that a failure on the drive
  /// can show where its paths lead; none where that cannot be said.
  std::optional<HostDirectory> missingRoot{};
};

/// The drive map of a run: which drive letters stand for host directories,
/// which drive is current and what the current directory of each mapped
/// drive is. Made once at start from what the host found; it calls nothing
/// itself, so every host builds its own from its own system's answers.
///
/// The mapped drive whose root holds the working directory, compared
/// component by component, is current; the deepest one when several do, the
/// first in the alphabet when two map the same directory. Its current
/// directory is the working directory's path below its root. Every other
/// mapped drive's current directory is its root. When no mapped drive holds
/// the working directory, the host's own current drive stays current, unless
/// the map names that letter too: then no drive is current.
class DriveTable {
 public:
  /// No map and no current drive: what a host has before it has looked.
  DriveTable() = default;
  /// `drives` name each letter at most once. `workingDirectory` is the
  /// working directory as the system gives it, none when it cannot be had;
  /// `ownDrive` the host's own current drive, none when the working directory
  /// is on no drive of the host. `same` compares components; byte for byte
  /// when it is empty.
  DriveTable(const std::vector<MappedDrive>& drives,
             const std::optional<HostDirectory>& workingDirectory, std::optional<char> ownDrive,
             SameComponent same = nullptr);

  /// The mapped drive of a letter (a capital); none when the map does not
  /// name it, and the host's own drive of that letter, if any, stands.
  const MappedDrive* Find(char letter) const;
  /// The current drive; none when the run cannot say on which drive the
  /// working directory is.
  std::optional<char> CurrentDrive() const { return currentDrive_; }
  /// The current directory of a mapped drive as the name rules take it: "\"
  /// or "\BBS\MAIL", the components spelled as the host has them; none when
  /// the map does not name the letter.
  std::optional<std::string> CurrentDirectory(char letter) const;

 private:
  struct Entry {
    MappedDrive drive;
    std::string currentDirectory;
  };
  static constexpr std::size_t kLetters = 26;

  static std::size_t IndexOf(char letter);

  std::array<std::optional<Entry>, kLetters> entries_;
  std::optional<char> currentDrive_;
};

}  // namespace tagmix
