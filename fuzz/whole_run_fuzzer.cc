// A whole run on the in-memory host with a fuzzed area list and control
// file, and now and then a fuzzed fault, disk capacity, command tail or
// console. Whatever the input, the run writes no file but "$BBS$.CTL",
// changes none of its inputs, leaves no handle open, ends its console with
// a line end, and never writes a Ctrl-Z or a NUL. A run that ends with 0 is
// run once more on its own output, which must change nothing.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_end.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "run/run.h"

namespace {

constexpr const char* kOutput = "C:\\$BBS$.CTL";

// Command tails with the names their files go under: the usual ones, the
// output itself as an input, a directory that does not exist, a bad name
// and a bad option.
struct Naming {
  const char* tail;
  const char* areaList;
  const char* controlFile;
};
const Naming kNamings[] = {
    {"-aAREAS.BBS -bBBS.CTL", "C:\\AREAS.BBS", "C:\\BBS.CTL"},
    {"-b$BBS$.CTL", "C:\\AREAS.BBS", kOutput},
    {"-a$bbs$.ctl", kOutput, "C:\\BBS.CTL"},
    {"-bC:\\.\\$BBS$.CTL", "C:\\AREAS.BBS", kOutput},
    {"-aNODIR\\AREAS.BBS", "C:\\AREAS.BBS", "C:\\BBS.CTL"},
    {"-a*.BBS", "C:\\AREAS.BBS", "C:\\BBS.CTL"},
    {"-x", "C:\\AREAS.BBS", "C:\\BBS.CTL"},
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "whole run: %s\n", what);
  std::abort();
}

// Keeps each console write apart: every report is one write of its own.
class ReportingHost : public tagmix::MemoryHost {
 public:
  void WriteToConsole(std::string_view bytes) override {
    writes.emplace_back(bytes);
    MemoryHost::WriteToConsole(bytes);
  }
  std::vector<std::string> writes;
};

bool IsAdditionReport(const std::string& write, std::string_view lineEnd) {
  return write.starts_with("Echo ") && write.ends_with(" - Adding area" + std::string(lineEnd));
}

// Run again with "$BBS$.CTL" moved into the control file's place and the
// same area list, a good run writes the same bytes, ends with 0, and prints
// what it printed before, less the reports of the areas it added.
void CheckRerun(const Naming& naming, const std::string& areaList, const std::string& output,
                bool display, const std::vector<std::string>& firstWrites) {
  ReportingHost host;
  host.SetCommandTail(naming.tail);
  host.SetDisplay(display);
  host.SetStandardInputIsConsole(display);
  host.AddFile(naming.areaList, areaList);
  host.AddFile(naming.controlFile, output);
  if (tagmix::RunTagmix(host) != 0) Fail("a rerun on the output did not end with 0");
  if (host.FileContents(kOutput) != output) Fail("a rerun on the output changed it");
  std::vector<std::string> want;
  for (const std::string& write : firstWrites) {
    if (!IsAdditionReport(write, tagmix::LineEndBytes(host.ConsoleLineEnd()))) {
      want.push_back(write);
    }
  }
  if (host.writes != want) Fail("a rerun reported otherwise than the run, less its additions");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::uint8_t setting = input.ConsumeIntegral<std::uint8_t>();
  const Naming& naming =
      (setting & 0x80) ? kNamings[(setting & 0x0F) % std::size(kNamings)] : kNamings[0];
  ReportingHost host;
  tagmix::FaultInjectingHost faults(host);
  host.SetCommandTail(naming.tail);
  if (setting & 0x10) {
    int call = input.ConsumeIntegralInRange<int>(1, 64);
    auto kind = input.ConsumeIntegralInRange<std::size_t>(0, tagmix::kEveryFault.size() - 1);
    faults.FailAtCall(call, tagmix::kEveryFault[kind]);
  }
  std::size_t room = (setting & 0x20) ? input.ConsumeIntegralInRange<std::size_t>(0, 512) : 0;
  host.SetDisplay((setting & 0x40) != 0);
  host.SetStandardInputIsConsole((setting & 0x40) != 0);
  host.AddFile(naming.areaList, input.ConsumeRandomLengthString(4096));
  host.AddFile(naming.controlFile, input.ConsumeRemainingBytesAsString());
  if (setting & 0x20) {
    std::size_t used = 0;
    for (const auto& [path, bytes] : host.AllFiles()) used += bytes.size();
    host.SetCapacity('C', used + room);
  }

  const std::map<std::string, std::string> inputs = host.AllFiles();
  int status = tagmix::RunTagmix(faults);
  std::map<std::string, std::string> after = host.AllFiles();

  for (const auto& [path, bytes] : inputs) {
    auto found = after.find(path);
    if (found == after.end() || found->second != bytes) Fail("an input changed");
    after.erase(found);
  }
  if (!after.empty() && (after.size() != 1 || after.begin()->first != kOutput)) {
    Fail("a file other than the output was written");
  }
  if (host.openHandleCount() != 0) Fail("a handle was left open");
  const std::string& console = host.console();
  if (!console.ends_with(tagmix::LineEndBytes(host.ConsoleLineEnd()))) {
    Fail("the console does not end with a line end");
  }
  if (status < 0 || status > 255) Fail("an exit status outside 0 to 255");
  std::optional<std::string> output = host.FileContents(kOutput);
  if (output && inputs.count(kOutput) == 0) {
    if (output->find('\x1a') != std::string::npos) Fail("the output holds a Ctrl-Z");
    if (output->find('\0') != std::string::npos) Fail("the output holds a NUL");
  }
  if (status == 0 &&
      (!output || output->size() < 2 || output->compare(output->size() - 2, 2, "\r\n") != 0)) {
    Fail("a good run left no output ending with a line end");
  }
  if (status == 0) {
    CheckRerun(naming, inputs.at(naming.areaList), *output, (setting & 0x40) != 0, host.writes);
  }
  return 0;
}
