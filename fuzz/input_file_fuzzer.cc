// The line reader on arbitrary bytes with a fuzzed block size and fuzzed
// host read sizes, against a reference splitter written from the line rules
// alone. The lines must agree, and the raw pieces the reference consumed for
// them, rejoined, must give back the input up to its first Ctrl-Z.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "host/memory_host.h"
#include "textio/text_io.h"

namespace {

constexpr std::size_t kMaxLine = 32766;
constexpr char kCtrlZ = 26;

struct ReferenceLine {
  std::string line;  // as the reader must return it
  std::string raw;   // every byte consumed for it, terminator and NULs included
};

struct ReferenceSplit {
  std::vector<ReferenceLine> lines;
  bool tooLong = false;  // the line after the last one breaks the length limit
};

// One pass over the bytes by the rules: a CR or an LF ends a line, and an
// LF right after the ending CR is part of that line end; NULs are dropped;
// the first Ctrl-Z is the end of the file.
ReferenceSplit Split(const std::string& bytes) {
  std::string input = bytes.substr(0, bytes.find(kCtrlZ));
  ReferenceSplit split;
  std::size_t at = 0;
  while (at < input.size()) {
    ReferenceLine current;
    bool ended = false;
    while (at < input.size() && !ended) {
      char c = input[at++];
      current.raw += c;
      if (c == '\r' || c == '\n') {
        if (c == '\r' && at < input.size() && input[at] == '\n') current.raw += input[at++];
        ended = true;
      } else if (c != '\0') {
        current.line += c;
        if (current.line.size() > kMaxLine) {
          split.tooLong = true;
          return split;
        }
      }
    }
    split.lines.push_back(std::move(current));
  }
  return split;
}

// Caps every host read, as a pipe or a slow disk may deliver less than
// asked; a cap of 0 leaves reads alone.
class ShortReadHost : public tagmix::MemoryHost {
 public:
  explicit ShortReadHost(std::size_t chunk) : chunk_(chunk) {}
  tagmix::TransferResult Read(tagmix::Handle handle, char* buffer, std::size_t capacity) override {
    bool capped = chunk_ != 0 && chunk_ < capacity;
    return MemoryHost::Read(handle, buffer, capped ? chunk_ : capacity);
  }

 private:
  std::size_t chunk_;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "line reader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t blockSize = 1 + data[0] % 64;
  std::size_t chunk = 1 + (data[1] & 0x0F);
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A first line of about the longest length allowed, before the input,
  // reaches the limit; the bytes that follow decide on which side of it.
  if ((data[1] & 0xF0) == 0xF0) {
    bytes.insert(0, kMaxLine - 2 + data[0] % 4, 'x');
    blockSize *= 256;
    chunk = 0;
  }

  ShortReadHost host(chunk);
  host.AddFile("C:\\IN.TXT", bytes);
  tagmix::TextIo io(host, blockSize);
  tagmix::InputFile& input = io.files.OpenInput(1, "IN.TXT");
  std::string read;

  ReferenceSplit want = Split(bytes);
  std::string rejoined;
  for (const ReferenceLine& line : want.lines) {
    if (input.AtEnd()) Fail("at the end before the reference");
    input.ReadLine(read, io.textSpace);
    if (read != line.line) Fail("a line differs from the reference");
    rejoined += line.raw;
  }
  if (rejoined != bytes.substr(0, rejoined.size()) ||
      (!want.tooLong && rejoined != bytes.substr(0, bytes.find(kCtrlZ)))) {
    Fail("the reference lost bytes");
  }
  std::optional<tagmix::ErrorCode> code;
  if (!want.tooLong && !input.AtEnd()) Fail("not at the end after the last line");
  try {
    input.ReadLine(read, io.textSpace);
  } catch (const tagmix::RunError& error) {
    code = error.code();
  }
  if (code !=
      (want.tooLong ? tagmix::code::kIllegalFunctionCall : tagmix::code::kInputPastEndOfFile)) {
    Fail("the read after the last line did not fail as it must");
  }
  if (io.files.CloseAll()) Fail("a close was refused");
  if (host.openHandleCount() != 0) Fail("a handle was left open");
  return 0;
}
