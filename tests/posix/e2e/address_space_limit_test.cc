// The built program on a large area list under a limit on its address space
// (RLIMIT_AS), at sizes from the least it starts in to the least it finishes
// in. Whatever the size, it ends with a status and the message that goes with
// it: "Out of memory" and 1 when the start-up check finds too little, the
// trap's line and 7 or 14 when the run runs out, never a signal. Not built
// with the sanitizers (see CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "posix/support/scratch_run.h"
#include "support/banner.h"
#include "support/emulator.h"
#include "support/failure_oracle.h"

namespace tagmix::test {
namespace {

constexpr std::size_t kStep = std::size_t{64} * 1024;
constexpr std::size_t kPlenty = std::size_t{1} << 30;
constexpr int kSizesTried = 16;

// Big enough that its table and text need megabytes: 16,000 areas, the first
// hundred in the control file, the rest appended.
RunScenario LargeRun() {
  std::string areaList = "Origin line of a large system\r\n";
  std::string control = "; control file\r\nMESSAGE AREAS\r\n";
  for (int number = 1; number <= 16000; ++number) {
    std::string tag = "AREA.NUMBER." + std::to_string(number) + ".ECHO";
    areaList += "C:\\MAIL\\ECHOES\\AREA" + std::to_string(number) + " " + tag;
    for (int node = 1; node <= 12; ++node) {
      areaList += " 1:" + std::to_string(number % 300) + "/" + std::to_string(node);
    }
    areaList += "\r\n";
    if (number <= 100) {
      control += "AREA " + std::to_string(number) + " Echo\r\n\tECHOMAIL " + tag +
                 "\r\n\tSCAN 1:1/1\r\nEND AREA\r\n";
    }
  }
  control += "END MESSAGE SECTION\r\n";
  return {"large run",
          {{"C:\\AREAS.BBS", areaList}, {"C:\\BBS.CTL", control}},
          "-aAREAS.BBS -bBBS.CTL"};
}

class AddressSpaceLimitTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    if (UnderEmulation()) {
      GTEST_SKIP() << "qemu-user counts its own mappings (128 MiB for the code it translates, "
                      "the guest's reserved space) against the limit: it is not the program's";
    }
    ScratchRunTest::SetUp();
    Place(scenario_);
    twin_ = RunInMemory(scenario_);
    ASSERT_EQ(0, twin_.status);
  }

  ChildResult RunUnder(std::size_t limit) {
    std::filesystem::remove(InDirectory("$BBS$.CTL"));
    ChildOptions options = Options(scenario_);
    options.addressSpaceLimit = limit;
    ChildResult run = RunChild(TAGMIX_BINARY, options);
    EXPECT_TRUE(run.setupFailure.empty()) << run.setupFailure;
    EXPECT_TRUE(run.exited) << "limit " << limit << ": ended by signal " << run.signal;
    return run;
  }

  // Whether the program itself ran: below some size the system cannot even
  // map its libraries, and the loader gives up before the program starts.
  static bool Started(const ChildResult& run) { return !run.standardOutput.empty(); }

  // The least multiple of kStep in (low, high] for which `holds` is true,
  // `holds` being false at `low` and true at `high`.
  template <typename Holds>
  std::size_t LeastSize(std::size_t low, std::size_t high, Holds holds) {
    while (high - low > kStep) {
      std::size_t middle = (low + (high - low) / 2) / kStep * kStep;
      if (middle <= low) middle = low + kStep;
      (holds(RunUnder(middle)) ? high : low) = middle;
    }
    return high;
  }

  // What a run under a limit must have done, empty when it did.
  std::string Mismatch(const ChildResult& run) {
    const std::string& console = run.standardOutput;
    std::optional<std::string> output = Output();
    switch (run.exitStatus) {
      case 0:
        if (console != twin_.console || output != twin_.output) return "not the good run";
        return "";
      case 1:
        if (console != "\nOut of memory\n") return "console " + console.substr(0, 200);
        if (output) return "an output after the start-up check";
        return "";
      case 7:
      case 14: {
        std::string trap = TrapLine(static_cast<std::int16_t>(run.exitStatus));
        std::string before =
            console.substr(0, console.size() - std::min(console.size(), trap.size()));
        if (!console.ends_with(trap) || !before.starts_with(kBanner) || !before.ends_with("\n") ||
            !twin_.console.starts_with(before)) {
          return "console ending " +
                 console.substr(console.size() - std::min<std::size_t>(console.size(), 200));
        }
        if (output && !twin_.output->starts_with(*output)) return "output not a prefix";
        return "";
      }
      default:
        return "status " + std::to_string(run.exitStatus) + ", " + run.standardError;
    }
  }

  RunScenario scenario_ = LargeRun();
  InMemoryRun twin_;
};

TEST_F(AddressSpaceLimitTest, EverySizeEndsWithItsStatusAndMessageNeverWithASignal) {
  ASSERT_EQ("", Mismatch(RunUnder(kPlenty))) << "the run needs more than " << kPlenty;
  const std::size_t starts = LeastSize(0, kPlenty, Started);
  const std::size_t finishes = LeastSize(
      starts - kStep, kPlenty, [](const ChildResult& run) { return run.exitStatus == 0; });
  ASSERT_LT(starts + kStep, finishes);
  // One step above the least size it starts in: at that very size the loader
  // may still fail now and then, before the program is running.
  const std::size_t lowest = starts + kStep;
  std::set<int> statuses;
  for (int i = 0; i <= kSizesTried; ++i) {
    std::size_t limit = (lowest + (finishes - lowest) * i / kSizesTried) / kStep * kStep;
    SCOPED_TRACE("limit " + std::to_string(limit));
    ChildResult run = RunUnder(limit);
    EXPECT_EQ("", Mismatch(run));
    statuses.insert(run.exitStatus);
  }
  // Between the two a run starts and then runs out, of memory or of text.
  EXPECT_TRUE(statuses.count(7) != 0 || statuses.count(14) != 0)
      << "from " << starts << " to " << finishes << " bytes";
}

// Where the debug build ended by SIGSEGV now and then (7 runs in 100 at
// 7,872 and at 8,000 KiB): the stack could not grow while a failed
// allocation was thrown and reported. Which sizes meet it moves with the
// build's layout and with where the system puts the stack, so every size
// from 7,680 to 8,192 KiB is tried once, in steps of a page, and the two
// sizes 150 times each: a failure that comes once in a hundred runs then
// shows at each of them with a chance of 78 %, and at one of them with
// 95 %.
TEST_F(AddressSpaceLimitTest, TheSizesWhereTheStackRanOutNeverEndWithASignal) {
  constexpr std::size_t kKibibyte = 1024;
  constexpr int kRepeats = 150;
  std::vector<std::size_t> limits;
  for (std::size_t kibibytes = 7680; kibibytes <= 8192; kibibytes += 4) {
    limits.push_back(kibibytes * kKibibyte);
  }
  for (int i = 0; i < kRepeats; ++i) {
    limits.push_back(7872 * kKibibyte);
    limits.push_back(8000 * kKibibyte);
  }
  for (std::size_t limit : limits) {
    SCOPED_TRACE(std::to_string(limit / kKibibyte) + " KiB");
    ChildResult run = RunUnder(limit);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ("", Mismatch(run));
  }
}

}  // namespace
}  // namespace tagmix::test
