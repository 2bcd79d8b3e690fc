#include "host/fault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace tagmix::test {
namespace {

// The list is the enumeration itself, kNone aside: each kind once, in order,
// and no kind after the last that the list leaves out (FaultName must name
// every kind, so one added at the end would have a name of its own).
TEST(FaultTest, EveryFaultListsEachKindOnceInOrder) {
  for (std::size_t i = 0; i < kEveryFault.size(); ++i) {
    SCOPED_TRACE(std::string(FaultName(kEveryFault[i])));
    EXPECT_EQ(static_cast<std::size_t>(kEveryFault[i]), i + 1);
    EXPECT_NE("?", FaultName(kEveryFault[i]));
  }
  EXPECT_EQ("?", FaultName(static_cast<Fault>(kEveryFault.size() + 1)));
}

TEST(FaultTest, CriticalFaultsAreTheCriticalKinds) {
  for (Fault fault : kEveryFault) {
    SCOPED_TRACE(std::string(FaultName(fault)));
    bool listed =
        std::find(kCriticalFaults.begin(), kCriticalFaults.end(), fault) != kCriticalFaults.end();
    EXPECT_EQ(IsCriticalFault(fault), listed);
  }
}

}  // namespace
}  // namespace tagmix::test
