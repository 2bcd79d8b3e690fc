// Throughput of the line writer into the in-memory host, for the lines of a
// large generated control file written whole (as the merge pass copies them)
// and cut at their tabs into items (as scan lines and new area blocks are
// written), against a plain block write of the same bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/memory_host.h"
#include "input_generator.h"
#include "textio/text_io.h"

namespace {

constexpr const char* kPath = "C:\\$BBS$.CTL";

// The generated lines without their CR LF.
const std::vector<std::string_view>& Lines() {
  static const std::vector<std::string_view> lines = [] {
    std::vector<std::string_view> split;
    std::string_view rest = tagmix::bench::SampleControlFile();
    while (!rest.empty()) {
      std::size_t end = rest.find("\r\n");
      split.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    return split;
  }();
  return lines;
}

void SetThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(tagmix::bench::SampleControlFile().size()));
}

void BM_PlainWrite(benchmark::State& state) {
  tagmix::MemoryHost host;
  host.AddFile(kPath, "");
  const std::string& text = tagmix::bench::SampleControlFile();
  std::size_t block = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    tagmix::OpenResult opened = host.OpenForWriting(kPath);
    bool refused = !opened.ok() || host.Truncate(opened.handle) != tagmix::Fault::kNone;
    for (std::size_t at = 0; at < text.size() && !refused; at += block) {
      std::size_t size = std::min(block, text.size() - at);
      refused = host.Write(opened.handle, text.data() + at, size).fault != tagmix::Fault::kNone;
    }
    refused = host.Close(opened.handle) != tagmix::Fault::kNone || refused;
    if (refused) {
      state.SkipWithError("the memory host refused a call");
      break;
    }
  }
  SetThroughput(state);
}
BENCHMARK(BM_PlainWrite)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// Writes every generated line through an output file whose block is the
// benchmark's argument, each line by `write`.
template <typename Write>
void WriteEveryLine(benchmark::State& state, Write write) {
  tagmix::MemoryHost host;
  const std::vector<std::string_view>& lines = Lines();
  for (auto _ : state) {
    tagmix::TextIo io(host, tagmix::InputFile::kDefaultBlockSize,
                      static_cast<std::size_t>(state.range(0)));
    tagmix::OutputFile& output = io.files.OpenOutput(2, kPath);
    for (std::string_view line : lines) write(output, line);
    io.files.Close(2);
  }
  SetThroughput(state);
}

void BM_OutputFileLines(benchmark::State& state) {
  WriteEveryLine(state,
                 [](tagmix::OutputFile& output, std::string_view line) { output.WriteLine(line); });
}
BENCHMARK(BM_OutputFileLines)
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMillisecond);

void BM_OutputFileItems(benchmark::State& state) {
  WriteEveryLine(state, [](tagmix::OutputFile& output, std::string_view line) {
    std::size_t tab = line.find('\t', 1);
    while (tab != std::string_view::npos) {
      output.Write(line.substr(0, tab));
      line.remove_prefix(tab);
      tab = line.find('\t', 1);
    }
    output.WriteLine(line);
  });
}
BENCHMARK(BM_OutputFileItems)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
