// Throughput of the line reader on a large generated control file held by the
// in-memory host, against a plain block read of the same bytes (the floor:
// what the host's copies alone cost) and a plain split at CR (the floor of
// any line splitter).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/memory_host.h"
#include "input_generator.h"
#include "textio/text_io.h"

namespace {

constexpr const char* kPath = "C:\\BBS.CTL";

void SetThroughput(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(tagmix::bench::SampleControlFile().size()));
}

// Reads the whole file in blocks straight from the host, handing `scan` the
// bytes of each block as they come; false when the host refused the close.
template <typename Scan>
bool ReadInBlocks(tagmix::MemoryHost& host, std::vector<char>& block, Scan scan) {
  tagmix::OpenResult opened = host.OpenForReading(kPath);
  for (;;) {
    tagmix::TransferResult read = host.Read(opened.handle, block.data(), block.size());
    if (read.count == 0) break;
    scan(block.data(), read.count);
  }
  return host.Close(opened.handle) == tagmix::Fault::kNone;
}

void BM_PlainRead(benchmark::State& state) {
  tagmix::MemoryHost host;
  host.AddFile(kPath, tagmix::bench::SampleControlFile());
  std::vector<char> block(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t total = 0;
    bool closed = ReadInBlocks(host, block, [&](const char* bytes, std::size_t count) {
      total += count;
      benchmark::DoNotOptimize(bytes);
    });
    if (!closed) {
      state.SkipWithError("the memory host refused a close");
      break;
    }
    benchmark::DoNotOptimize(total);
  }
  SetThroughput(state);
}
BENCHMARK(BM_PlainRead)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// Lines that span blocks are not joined: only the scanning is measured.
void BM_PlainSplitAtCr(benchmark::State& state) {
  tagmix::MemoryHost host;
  host.AddFile(kPath, tagmix::bench::SampleControlFile());
  std::vector<char> block(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t lines = 0;
    bool closed = ReadInBlocks(host, block, [&](const char* bytes, std::size_t count) {
      const char* next = bytes;
      const char* end = bytes + count;
      while (const void* cr = std::memchr(next, '\r', static_cast<std::size_t>(end - next))) {
        next = static_cast<const char*>(cr) + 1;
        ++lines;
      }
    });
    if (!closed) {
      state.SkipWithError("the memory host refused a close");
      break;
    }
    benchmark::DoNotOptimize(lines);
  }
  SetThroughput(state);
}
BENCHMARK(BM_PlainSplitAtCr)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

// The merge pass's calling pattern: an end test before each line. The second
// argument picks the form: 0 copies each line into a string, 1 takes it as a
// view, as the merge reads.
void BM_InputFile(benchmark::State& state) {
  tagmix::MemoryHost host;
  host.AddFile(kPath, tagmix::bench::SampleControlFile());
  const bool views = state.range(1) != 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    tagmix::TextIo io(host, static_cast<std::size_t>(state.range(0)));
    tagmix::InputFile& input = io.files.OpenInput(1, kPath);
    std::string line;
    lines = 0;
    while (!input.AtEnd()) {
      if (views) {
        benchmark::DoNotOptimize(input.ReadLineView(io.textSpace).data());
      } else {
        input.ReadLine(line, io.textSpace);
        benchmark::DoNotOptimize(line.data());
      }
      ++lines;
    }
    io.files.Close(1);
  }
  state.counters["lines"] = static_cast<double>(lines);
  SetThroughput(state);
}
BENCHMARK(BM_InputFile)
    ->Args({4 << 10, 0})
    ->Args({64 << 10, 0})
    ->Args({256 << 10, 0})
    ->Args({64 << 10, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
