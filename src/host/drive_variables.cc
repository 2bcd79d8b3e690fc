/*
 * Asks the caller's lookup for one variable per letter, so the list comes out in letter order and
 * holds only letters with a non-empty value.
 */
#include "host/drive_variables.h"

namespace tagmix {

std::string DriveVariableName(char letter) { return std::string("TAGMIX_DRIVE_") + letter; }

std::vector<DriveVariable> ReadDriveVariables(const EnvironmentLookup& lookup) {
  std::vector<DriveVariable> variables;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> value = lookup(DriveVariableName(letter));
    if (value && !value->empty()) variables.push_back(DriveVariable{letter, std::move(*value)});
  }
  return variables;
}

}  // namespace tagmix
