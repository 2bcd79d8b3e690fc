/*
 * Checks that ReadDriveVariables turns environment variables, reached only through a lookup
 * function, into a list of drive letters with their directories.
 */
#include "host/drive_variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tagmix::test {
namespace {

TEST(DriveVariablesTest, ReadsTheSetCapitalLettersInOrder) {
  const std::map<std::string, std::string> environment = {
      {"TAGMIX_DRIVE_Z", "relative/dir"},
      {"TAGMIX_DRIVE_C", "/home/sysop/dos"},
      {"TAGMIX_DRIVE_D", ""},        // empty: as if not set
      {"TAGMIX_DRIVE_e", "/lower"},  // not the variable of drive E
      {"TAGMIX_DRIVE_", "/none"},
      {"TAGMIX_DRIVE_CC", "/cc"},
      {"TAGMIX_DRIVE_1", "/digit"},
  };
  EnvironmentLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  // Whole vectors are compared, so an entry too many, such as an E taken from the lower-case name,
  // fails as surely as a missing one or Z before C.
  const std::vector<DriveVariable> want = {{'C', "/home/sysop/dos"}, {'Z', "relative/dir"}};
  EXPECT_EQ(want, ReadDriveVariables(lookup));
}

}  // namespace
}  // namespace tagmix::test
