#include "host/fault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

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

// The faults that DOS reports as critical errors, written out here rather
// than taken from the enumeration's order, so that a kind put in the wrong
// place shows.
TEST(FaultTest, CriticalFaultsAreTheCriticalKinds) {
  const std::vector<Fault> critical = {
      Fault::kWriteProtected, Fault::kUnknownUnit, Fault::kNotReady,     Fault::kUnknownMedia,
      Fault::kOutOfPaper,     Fault::kWriteFault,  Fault::kHardwareError};
  EXPECT_TRUE(
      std::equal(critical.begin(), critical.end(), kCriticalFaults.begin(), kCriticalFaults.end()));
  for (Fault fault : kEveryFault) {
    SCOPED_TRACE(std::string(FaultName(fault)));
    bool isCritical = std::find(critical.begin(), critical.end(), fault) != critical.end();
    EXPECT_EQ(isCritical, IsCriticalFault(fault));
  }
}

}  // namespace
}  // namespace tagmix::test
