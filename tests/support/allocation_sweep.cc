/*
 * Runs a scenario with a chosen allocation made to fail and judges what the run leaves behind. The
 * two runners, one on an in-memory disk and one on real files, arm the fault only around RunTagmix
 * and then gather console, output, other files and open handles into an AllocationRun.
 * SweepEveryAllocation first makes a run in which nothing fails; its count sets the range of the
 * sweep, and its results are what AllocationMismatch measures each later run against.
 */
#include "support/allocation_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/memory_host.h"
#include "run/run.h"
#include "support/allocation_sweep_host.h"
#include "support/banner.h"
#include "support/console_text.h"
#include "support/failure_oracle.h"
#include "support/scoped_temp_dir.h"
#include "support/scoped_working_directory.h"

namespace tagmix::test {

namespace {

constexpr int kMismatchesShown = 8;
// Compared with the whole console, so a start-up failure may print nothing besides this, not even
// the banner.
const std::string kOutOfMemoryAtStart = OnConsole("\nOut of memory\n");

bool IsPrefix(std::string_view prefix, std::string_view of) {
  return prefix.size() <= of.size() && of.substr(0, prefix.size()) == prefix;
}

// What the good run printed before its trap line, if it ended by the trap.
std::string PrintedBeforeTrap(const AllocationRun& good) {
  if (good.status == exit_status::kSuccess) return good.console;
  std::string trap = TrapLine(static_cast<std::int16_t>(good.status));
  EXPECT_TRUE(good.console.ends_with(trap)) << ::testing::PrintToString(good.console);
  // EXPECT_TRUE does not end the function, so this also runs after a mismatch. For a console
  // shorter than the trap line the difference wraps to a huge count, and substr returns the whole
  // text.
  return good.console.substr(0, good.console.size() - trap.size());
}

}  // namespace

const BlockSizes kSweepBlockSizes[2] = {
    {"default blocks", std::size_t{64} * 1024, std::size_t{64} * 1024},
    {"blocks of 5 bytes read and 16 written", 5, 16},
};

AllocationRun RunWithAllocationFault(const RunScenario& scenario, const BlockSizes& blocks,
                                     const AllocationFault& fault) {
  MemoryHost disk;
  Install(disk, scenario);
  // One disk serves as console and files, and with filesAreProgram false none of its allocations
  // count: the sweep reaches only those made outside the host's calls.
  AllocationSweepHost host(disk, disk, /*filesAreProgram=*/false);
  AllocationRun run;
  RunArmed(fault, run, [&] { return RunTagmix(host, blocks.read, blocks.write); });
  run.console = disk.console();
  run.output = disk.FileContents(kOutputPath);
  for (const auto& [path, bytes] : scenario.files) {
    // The placeholder makes a deleted input differ from the good run's contents instead of
    // dropping out of the map.
    if (path != kOutputPath) run.inputs[path] = disk.FileContents(path).value_or("(gone)");
  }
  run.openHandles = disk.openHandleCount();
  return run;
}

AllocationRun RunOnRealFilesWithAllocationFault(const RunScenario& scenario,
                                                const BlockSizes& blocks,
                                                const std::filesystem::path& directory,
                                                const RealFilesHostMaker& makeFiles,
                                                const AllocationFault& fault) {
  WriteScenarioFiles(scenario, directory);
  ScopedWorkingDirectory workingDirectory(directory);
  MemoryHost console;
  AllocationRun run;
  {
    std::unique_ptr<Host> files = makeFiles();
    AllocationSweepHost host(console, *files, /*filesAreProgram=*/true);
    RunArmed(fault, run, [&] { return RunTagmix(host, blocks.read, blocks.write); });
    // Read while the host still exists, since the count is its own and goes with it at the end of
    // this block.
    run.openHandles = host.openHandles();
  }
  run.console = console.console();
  const std::filesystem::path output = directory / "$BBS$.CTL";
  if (std::filesystem::exists(output)) run.output = ReadWholeFile(output);
  for (const auto& [path, bytes] : scenario.files) {
    if (path == kOutputPath) continue;
    // Drops the first three characters, the length of a drive root such as "C:\"; substr throws
    // for a name shorter than that.
    const std::filesystem::path file = directory / path.substr(3);
    run.inputs[path] = std::filesystem::exists(file) ? ReadWholeFile(file) : "(gone)";
  }
  return run;
}

// How a run whose allocation failed differs from what it must be; empty when
// it does not.
std::string AllocationMismatch(const RunScenario& scenario, const AllocationRun& good,
                               const AllocationRun& got) {
  std::ostringstream why;
  // An escaped std::bad_alloc ends in RunArmed's handler and so is counted as swallowed too;
  // testing for the escape first reports it once, under its real cause.
  if (got.badAllocEscaped) {
    why << "std::bad_alloc escaped the run; ";
  } else if (got.swallowed != 0) {
    why << "the run's backstop took a lack of memory that no WithMemory gave its code; ";
  }
  if (got.otherEscaped) why << "an exception escaped the run; ";
  if (got.failed == 0) why << "no allocation failed; ";
  if (got.status == exit_status::kStartupCheckFailed) {
    if (got.console != kOutOfMemoryAtStart) {
      why << "start-up failure with console " << ::testing::PrintToString(got.console) << "; ";
    }
  } else if (got.status == 7 || got.status == 14) {
    std::string trap = TrapLine(static_cast<std::int16_t>(got.status));
    // The min keeps the subtraction from wrapping: with a trap line of 12 characters, a console of
    // 30 leaves the first 18, and one of 5 leaves nothing.
    std::string before =
        got.console.substr(0, got.console.size() - std::min(got.console.size(), trap.size()));
    // A prefix alone could stop in the middle of a line, hence the test for a line end as well.
    if (!got.console.ends_with(trap) || !IsPrefix(before, PrintedBeforeTrap(good)) ||
        !before.starts_with(kBanner) || !before.ends_with(kConsoleLineEnd)) {
      why << "console " << ::testing::PrintToString(got.console)
          << " is not whole lines the good run printed and one trap line; ";
    }
  } else {
    // Success lands here too: a run that lost an allocation may not end as if nothing had
    // happened.
    why << "status " << got.status << "; ";
  }
  auto old = scenario.files.find(kOutputPath);
  // Stays empty when the scenario starts without an output file, so that untouched then means that
  // none exists.
  std::optional<std::string> untouched;
  if (old != scenario.files.end()) untouched = old->second;
  // If the good output is "ABCD", then "AB" and an empty file pass, while "AX" fails; a missing
  // file passes only if there was none before.
  if (got.output != untouched &&
      !(got.output && good.output && IsPrefix(*got.output, *good.output))) {
    why << "output " << ::testing::PrintToString(got.output)
        << " is neither untouched nor a prefix of the good one; ";
  }
  if (got.inputs != good.inputs) why << "an input changed; ";
  if (got.openHandles != 0) why << got.openHandles << " handle(s) left open; ";
  return why.str();
}

// Fails the allocations of the good run one by one (and from each on), until
// a run makes fewer allocations than the one to fail.
void SweepEveryAllocation(const RunScenario& scenario, const AllocationRunner& run) {
  const AllocationRun good = run({});
  ASSERT_FALSE(good.badAllocEscaped || good.otherEscaped);
  // With a count of zero the loops below would make no run and the test would pass without
  // checking anything.
  ASSERT_GT(good.counted, 0u);
  int mismatches = 0;
  for (bool fromThenOn : {false, true}) {
    // Both passes share the mismatch count, so eight bad runs in the first also keep the second
    // from starting.
    for (std::size_t nth = 1; nth <= good.counted && mismatches < kMismatchesShown; ++nth) {
      AllocationFault fault;
      fault.nth = nth;
      fault.fromThenOn = fromThenOn;
      AllocationRun got = run(fault);
      std::string why = AllocationMismatch(scenario, good, got);
      if (!fromThenOn && got.failed != 1) why += "more than one allocation failed; ";
      if (!why.empty() && ++mismatches <= kMismatchesShown) {
        ADD_FAILURE() << scenario.name << ": allocation " << nth << " of " << good.counted
                      << (fromThenOn ? " and every later one" : "") << " failed: " << why;
      }
    }
  }
}

}  // namespace tagmix::test
