#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tagmix {

/// One variable of the drive map as the environment gives it:
/// TAGMIX_DRIVE_C=/home/sysop/dos is {'C', "/home/sysop/dos"}. The directory
/// is as written; the host resolves it.
struct DriveVariable {
  char letter = 0;  ///< A capital, "A" to "Z".
  std::string directory;
  friend bool operator==(const DriveVariable&, const DriveVariable&) = default;
};

/// The name of the variable that maps a drive: "TAGMIX_DRIVE_C" for 'C'.
std::string DriveVariableName(char letter);

/// The value of an environment variable by its name; none when it is not set.
/// Whether names are matched case-blind is the host's affair.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// The drive map's variables, A to Z, asking `lookup` once for each letter's
/// name. A variable with an empty value counts as not set.
std::vector<DriveVariable> ReadDriveVariables(const EnvironmentLookup& lookup);

}  // namespace tagmix
