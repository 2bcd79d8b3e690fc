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
    EXPECT_EQ(static_cast<std::size_t>(kEveryFault[i].kind()), i + 1);
    EXPECT_NE("?", FaultName(kEveryFault[i]));
  }
  EXPECT_EQ("?", FaultName(static_cast<Fault::Kind>(kEveryFault.size() + 1)));
}

// A fault is told by its kind; the system's number and the step only
// explain it.
TEST(FaultTest, FaultsOfOneKindAreEqualWhateverTheyCarry) {
  const Fault carried(Fault::kAccessDenied, 13, Fault::Step::kLocking);
  EXPECT_EQ(Fault::kAccessDenied, carried);
  EXPECT_NE(Fault::kLockViolation, carried);
  EXPECT_EQ(13, carried.systemError());
  EXPECT_EQ(Fault::Step::kLocking, carried.step());
  const Fault narrowing = carried.During(Fault::Step::kNarrowingPermissions);
  EXPECT_EQ(Fault::Step::kNarrowingPermissions, narrowing.step());
  EXPECT_EQ(13, narrowing.systemError());
  EXPECT_EQ(0, Fault(Fault::kDiskFull).systemError());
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
