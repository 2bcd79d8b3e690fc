/*
 * Runs pieces of text through a PendingBytes over a small array and compares the writes that reach
 * the host with one wanted string. WriteLog takes the host's place and keeps the bounds between
 * writes, so a case fails when the right bytes arrive in the wrong portions or on the wrong
 * stream.
 */
#include "textio/pending_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "host/memory_host.h"

namespace tagmix::test {
namespace {

// Each write the host is handed, on its stream, joined by '|'.
class WriteLog : public MemoryHost {
 public:
  void WriteToConsole(std::string_view bytes) override { Note("out:", bytes); }
  void WriteToStandardError(std::string_view bytes) override { Note("err:", bytes); }
  const std::string& writes() const { return writes_; }

 private:
  void Note(std::string_view stream, std::string_view bytes) {
    if (!writes_.empty()) writes_ += '|';
    // The stream's prefix goes in even when bytes is empty, so a Flush that handed over an empty
    // write would still show up in the log.
    writes_.append(stream).append(bytes);
  }
  std::string writes_;
};

struct Piece {
  bool each;  // PutEach rather than Put
  std::string_view bytes;
};

struct Case {
  const char* name;
  ConsoleStream stream;
  std::vector<Piece> pieces;  // then a Flush
  const char* want;
};

// Four bytes of storage, so that every piece meets its end.
const Case kCases[] = {
    {"nothing pending, nothing written", ConsoleStream::kStandardOutput, {}, ""},
    {"pieces that fill the storage go in one write",
     ConsoleStream::kStandardOutput,
     {{false, "ab"}, {false, "cd"}, {false, "e"}},
     "out:abcd|out:e"},
    {"a piece that does not fit goes whole into the next write",
     ConsoleStream::kStandardError,
     {{false, "ab"}, {false, "cde"}},
     "err:ab|err:cde"},
    {"bytes one at a time fill the storage first",
     ConsoleStream::kStandardOutput,
     {{false, "ab"}, {true, "cde"}},
     "out:abcd|out:e"},
    {"a piece longer than the storage is split at its end",
     ConsoleStream::kStandardError,
     {{false, "x"}, {false, "abcdefghij"}},
     "err:x|err:abcd|err:efgh|err:ij"},
};

TEST(PendingBytesTest, HandsBytesOverWhenTheStorageIsFullAndAtTheFlush) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteLog host;
    std::array<char, 4> storage{};
    PendingBytes pending(host, c.stream, storage);
    for (const Piece& piece : c.pieces) {
      if (piece.each) {
        // After "ab", "cde" put this way tops up the storage to "abcd" and leaves "e" for the
        // Flush; Put would send "ab" first and keep "cde" together.
        pending.PutEach(piece.bytes);
      } else {
        pending.Put(piece.bytes);
      }
    }
    pending.Flush();
    pending.Flush();  // nothing is handed over twice
    EXPECT_EQ(c.want, host.writes());
  }
}

}  // namespace
}  // namespace tagmix::test
