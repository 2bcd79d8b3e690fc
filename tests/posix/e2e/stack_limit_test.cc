// The built program under a limit on its stack (ulimit -s), with a small
// environment and with a large one, which the system counts towards the
// stack: at every limit at which a program can reach main at all, a run ends
// with the good run's status and output, or stops at start with "Out of
// memory" and status 1, never by a signal. Where the run can have the stack
// it needs, it is not refused.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "posix/support/scratch_run.h"
#include "support/console_text.h"

namespace tagmix::test {
namespace {

constexpr std::size_t kKibibyte = 1024;
constexpr std::size_t kStep = 4 * kKibibyte;
// The limits tried: from the least at which a program starts, over the
// range where a run needs to be told apart from one that cannot be had.
constexpr std::size_t kRange = 192 * kKibibyte;
// A run whose stack limit leaves it this much beside its environment has all
// it needs; the probe must not refuse it. The address sanitizer's frames,
// and its runtime's own, take more.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kEnough = 192 * kKibibyte;
#else
constexpr std::size_t kEnough = 96 * kKibibyte;
#endif

class StackLimitTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    ScratchRunTest::SetUp();
    // An emulator of another machine gives its guest a stack of its own,
    // which no limit of the system bounds.
    ChildOptions limited;
    limited.workingDirectory = "/";
    limited.stackLimit = 64 * kKibibyte;
    ChildResult deep = RunInChild(limited, [] { return std::to_string(Depth(1024)); });
    if (deep.exited && deep.exitStatus == 0) {
      GTEST_SKIP() << "a stack of 1 MiB grew past a limit of 64 KiB: the system applies no "
                      "stack limit here";
    }
    Place(TypicalRun());
    good_ = RunInMemory(TypicalRun());
  }

  // Recursion `kibibytes` KiB deep; the sum keeps every frame in use.
  [[gnu::noinline]] static int Depth(int kibibytes) {
    volatile char frame[kKibibyte];
    frame[0] = static_cast<char>(kibibytes);
    return kibibytes == 0 ? 0 : frame[0] + Depth(kibibytes - 1);
  }

  static ChildOptions Limited(ChildOptions options, std::size_t limit, std::size_t environment) {
    options.stackLimit = limit;
    if (environment > 0) options.environment["TAGMIX_TEST_PADDING"] = std::string(environment, 'x');
    return options;
  }

  // Whether a program that does nothing reaches main under the limit, each
  // of several times (where the system puts the stack varies).
  bool TrivialProgramStarts(std::size_t limit, std::size_t environment) const {
    ChildOptions options;
    options.workingDirectory = directory_;
    for (int i = 0; i < 8; ++i) {
      ChildResult run = RunChild(TAGMIX_TRIVIAL_PROGRAM, Limited(options, limit, environment));
      if (!run.setupFailure.empty() || !run.exited || run.exitStatus != 0) return false;
    }
    return true;
  }

  // What the run under the limit did wrong; empty when nothing.
  std::string Mismatch(std::size_t limit, std::size_t environment) {
    std::filesystem::remove(InDirectory("$BBS$.CTL"));
    ChildResult run = RunChild(TAGMIX_BINARY, Limited(Options(TypicalRun()), limit, environment));
    if (!run.setupFailure.empty()) return "not started: " + run.setupFailure;
    if (!run.exited) return "ended by signal " + std::to_string(run.signal);
    if (run.exitStatus == 1) {
      if (limit >= environment + kEnough) return "refused, with enough stack";
      if (run.standardOutput != OnConsole("\nOut of memory\n")) return run.standardOutput;
      if (Output()) return "an output after the start-up check";
      return "";
    }
    if (run.exitStatus != 0) return "status " + std::to_string(run.exitStatus);
    if (run.standardOutput != good_.console || Output() != good_.output) return "not the good run";
    return "";
  }

  InMemoryRun good_;
};

TEST_F(StackLimitTest, EveryLimitAProgramStartsUnderEndsWithAStatusNeverWithASignal) {
  for (std::size_t environment : {std::size_t{0}, 60 * kKibibyte}) {
    SCOPED_TRACE("environment of " + std::to_string(environment / kKibibyte) + " KiB more");
    std::size_t least = kStep;
    while (least < environment + kRange && !TrivialProgramStarts(least, environment)) {
      least += kStep;
    }
    ASSERT_LT(least, environment + kRange) << "no program starts under these limits";
    // One step above the least limit a program starts under: at that very
    // limit the loader still fails now and then, before any program's main,
    // as where the system puts the stack varies.
    for (std::size_t limit = least + kStep; limit <= least + kRange; limit += kStep) {
      SCOPED_TRACE(std::to_string(limit / kKibibyte) + " KiB");
      EXPECT_EQ("", Mismatch(limit, environment));
    }
  }
}

}  // namespace
}  // namespace tagmix::test
