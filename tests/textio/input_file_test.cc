/*
 * Drives InputFile through a FileTable over an in-memory host wrapped in a fault layer, so that a
 * test can set up the bytes of a disk or device, count the host calls and make one of them fail.
 * The fixture owns the whole chain: Files() builds a new table, OpenInput gives a reader under a
 * number, and the lines are taken with AtEnd asked before each read. Failures are compared as the
 * numbers RaisedCode returns, 0 standing for a call that raised nothing. Many cases run at several
 * block sizes, because the lines must not depend on where a block happens to end.
 */
#include "textio/input_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/line_end.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "support/raised_code.h"
#include "textio/file_table.h"

namespace tagmix::test {
namespace {

using Lines = std::vector<std::string>;

// Small blocks, blocks about the 64-byte words the reader marks line ends in,
// and the default.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 17, 64, 65, 129, InputFile::kDefaultBlockSize};

// The two ways of reading a line: into the caller's string, and as a view.
enum class Form { kString, kView };
constexpr Form kForms[] = {Form::kString, Form::kView};

class InputFileTest : public ::testing::Test {
 protected:
  // A new file table whose readers get blocks of the size.
  FileTable& Files(std::size_t blockSize = InputFile::kDefaultBlockSize) {
    // emplace destroys the former table before it makes the new one, so a FileTable reference from
    // an earlier call must not be used after this.
    files_.emplace(*faults_, blockSize);
    return *files_;
  }

  // The string is new on each call, so bytes left from the line before cannot pass for part of
  // this one.
  std::string ReadLine(InputFile& input) {
    std::string line;
    input.ReadLine(line, space_);
    return line;
  }

  // Every line of the file, read as the loaders read: AtEnd before each line.
  Lines ReadAll(const std::string& bytes, std::size_t blockSize, Form form = Form::kString) {
    // Adding the same path again has to replace the bytes of the case before, since the callers
    // loop over many cases without always asking for a fresh disk.
    host_.AddFile("C:\\IN.TXT", bytes);
    FileTable& files = Files(blockSize);
    InputFile& input = files.OpenInput(1, "IN.TXT");
    Lines lines;
    while (!input.AtEnd()) {
      // The view is copied into a string at once, so the list does not depend on how long the
      // reader keeps the bytes behind it.
      lines.push_back(form == Form::kString ? ReadLine(input)
                                            : std::string(input.ReadLineView(space_)));
    }
    // A read past the end must raise 62, after an empty file as well as after the last line.
    // ReadLine is used here whichever form read the lines.
    EXPECT_EQ(62, RaisedCode([&] { ReadLine(input); }));
    files.Close(1);
    return lines;
  }

  // The count runs on over all files and tables since the fault layer was made. To measure one
  // step, take it before and after.
  std::size_t ReadCalls() const {
    return static_cast<std::size_t>(faults_->callsOf(HostOp::kRead));
  }

  // Adds up the three host calls that can open an input, so a test sees an attempt whichever way
  // the name leads.
  std::size_t OpenCalls() const {
    return static_cast<std::size_t>(faults_->callsOf(HostOp::kOpenForReading)) +
           static_cast<std::size_t>(faults_->callsOf(HostOp::kOpenStandardInput)) +
           static_cast<std::size_t>(faults_->callsOf(HostOp::kOpenEmptyInput));
  }

  /// A fresh disk, and a fresh fault layer over it, for the next case.
  void Fresh() {
    // The host is assigned in place and the fault layer built again over it, which drops the call
    // counts and planned failures. files_ still holds the table made before, so a case closes its
    // files before this and calls Files after it.
    host_ = MemoryHost();
    faults_.emplace(host_);
  }

  // The order of these members matters: faults_ is built over host_, and the table in files_ over
  // *faults_. Members are destroyed in reverse order, so the table goes first, while the layers it
  // uses still exist.
  MemoryHost host_;
  std::optional<FaultInjectingHost> faults_{std::in_place, host_};
  // Room for 1048576 bytes, far more than the longest line of 32766, so code 14 comes up only
  // where a test brings a smaller space.
  TextSpace space_{std::size_t{1} << 20};
  std::optional<FileTable> files_;
};

struct LineCase {
  const char* name;
  // A std::string and not a pointer, because the bytes may include NULs. A literal with a NUL
  // needs the s suffix or an explicit length, or it would be cut there: "a\0b\r\n"s keeps all five
  // bytes.
  std::string bytes;
  Lines want;
};

TEST_F(InputFileTest, SplitsLinesByTheLineRulesAtEveryBlockSize) {
  using namespace std::string_literals;
  // CR LF counts as one line end only when the two bytes touch. In "a\r\0\nb" the CR ends "a", the
  // NUL is dropped but parts the pair, and the LF then ends an empty line before "b". NULs after
  // the last line end still start a line, an empty one, while a Ctrl-Z there starts none. Some
  // literals are split after \x1a because a hex escape runs on through any hex digits that follow,
  // such as the "a" of "abc".
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "abc\r\n",
       {}},
      {"CR LF", "abc\r\n", {"abc"}},
      {"CR LF twice", "abc\r\n\r\n", {"abc", ""}},
      {"no terminator", "abc", {"abc"}},
      {"CR at the very end", "abc\r", {"abc"}},
      {"CR alone ends a line", "abc\rdef\r\n", {"abc", "def"}},
      {"CR CR LF", "abc\r\r\n", {"abc", ""}},
      {"LF alone ends a line", "a\nb\n", {"a", "b"}},
      {"LF alone at the very end", "abc\n", {"abc"}},
      {"LF LF is an empty line", "a\n\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "ab\n\rcd\r\n", {"ab", "", "cd"}},
      {"LF after CR LF is an empty line", "abc\r\n\ndef\r\n", {"abc", "", "def"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"NUL dropped", "a\0b\r\n"s, {"ab"}},
      {"NUL between CR and LF", "a\r\0\nb"s, {"a", "", "b"}},
      {"NULs after the last line", "abc\r\n\0\0"s, {"abc", ""}},
      {"NUL held after CR", "a\r\0b"s, {"a", "b"}},
      {"Ctrl-Z ends the file",
       "abc\r\n\x1a"
       "xyz\r\n",
       {"abc"}},
      {"Ctrl-Z inside a line",
       "ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"Ctrl-Z after CR", "a\r\x1a\nb", {"a"}},
      {"Ctrl-Z after LF", "a\n\x1a\r", {"a"}},
      {"blanks and tabs kept", " \tx \t\r\n", {" \tx \t"}},
      {"bytes above 127", "\x80\xff\r\n", {"\x80\xff"}},
      {"empty lines only", "\r\n\r\n", {"", ""}},
      {"a long line", std::string(1000, 'x') + "\r\nend", {std::string(1000, 'x'), "end"}},
      // Special bytes on either side of sixteen-byte steps.
      {"ends around sixteen-byte steps",
       std::string(15, 'a') + "\r" + std::string(15, 'b') + "\r\n" + std::string(16, 'c') + "\n" +
           std::string(14, 'd') + std::string("\0e\x1a", 3),
       {std::string(15, 'a'), std::string(15, 'b'), std::string(16, 'c'),
        std::string(14, 'd') + "e"}},
      // CR LF split by a 64-byte word, twice, and a CR alone as the last
      // byte of a word; an LF alone as the first byte of a word.
      {"ends around 64-byte words",
       std::string(63, 'a') + "\r\n" + std::string(62, 'b') + "\r\n" + std::string(62, 'c') + "\r" +
           std::string(63, 'd') + "\r\n",
       {std::string(63, 'a'), std::string(62, 'b'), std::string(62, 'c'), std::string(63, 'd')}},
      {"LF alone first in a word",
       std::string(62, 'e') + "\r\n\nf",
       {std::string(62, 'e'), "", "f"}},
      {"NUL and Ctrl-Z after 64-byte words",
       std::string(64, 'a') + "\0b\r\n"s + std::string(64, 'c') + "\x1a\r\n",
       {std::string(64, 'a') + "b", std::string(64, 'c')}},
  };
  // Nine block sizes and two forms make eighteen readings of each case, all with the same expected
  // lines. A block of one byte puts a block border between every CR and its LF.
  for (const LineCase& c : cases) {
    for (std::size_t blockSize : kBlockSizes) {
      for (Form form : kForms) {
        SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(blockSize) +
                     (form == Form::kView ? ", view" : ", string"));
        EXPECT_EQ(c.want, ReadAll(c.bytes, blockSize, form));
      }
    }
  }
}

// Lines taken in runs and the rest read one by one, as the merge copies: the
// same lines as ReadLineView gives, with the written line end after each,
// CR LF or LF; only lines that stand in the block as written back are taken,
// never one the predicate refuses; taking asks the host for nothing.
TEST_F(InputFileTest, TakesRunsOfOrdinaryLinesAsTheyWouldBeWritten) {
  using namespace std::string_literals;
  // Refuses lines that start with X and accepts the rest, empty lines included.
  auto ordinary = [](std::string_view line) { return !line.starts_with("X"); };
  // The cases cover a refused line between accepted ones, mixed line ends with a NUL and a Ctrl-Z,
  // lines of 300 and 3000 bytes that outgrow the smaller blocks, and line ends about 64-byte
  // words. In the last, the first CR is byte 63, counted from 0, and its LF is byte 64, the first
  // of the next word.
  const std::string cases[] = {
      "a\r\nb\r\nXc\r\nd\r\n",
      "a\nb\r\n\rc\r\n\0d\r\ne\r\n\x1aX\r\n"s,
      "a\r\nX\r\n" + std::string(300, 'b') + "\r\nc\r\n" + std::string(3000, 'd') + "\r\ne",
      std::string(63, 'a') + "\r\n" + std::string(63, 'X') + "\r\n" + std::string(62, 'c') + "\r\n",
  };
  for (const std::string& bytes : cases) {
    for (std::size_t blockSize : kBlockSizes) {
      for (LineEnd written : {LineEnd::kCrLf, LineEnd::kLf}) {
        const std::string_view lineEnd = LineEndBytes(written);
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes, block " + std::to_string(blockSize) +
                     (written == LineEnd::kLf ? ", LF" : ", CR LF"));
        Fresh();
        // The expected lines come from ReadLineView alone at the same block size, so taking runs
        // is measured against reading one by one.
        Lines want = ReadAll(bytes, blockSize, Form::kView);
        Fresh();
        host_.AddFile("C:\\IN.TXT", bytes);
        FileTable& files = Files(blockSize);
        InputFile& input = files.OpenInput(1, "IN.TXT");
        std::string taken;
        std::string all;
        // AtEnd comes first because it may fetch a block, which TakeOrdinaryLines must not do. The
        // run may be empty; the ReadLineView after it takes one line in any case, so the loop
        // moves on.
        while (!input.AtEnd()) {
          std::size_t reads = ReadCalls();
          std::string_view run = input.TakeOrdinaryLines(space_, written, ordinary);
          EXPECT_EQ(reads, ReadCalls());
          taken += run;
          all += run;
          // The run may have taken the last line, and ReadLineView would then raise 62.
          if (input.AtEnd()) break;
          all += std::string(input.ReadLineView(space_)) + std::string(lineEnd);
        }
        files.Close(1);
        std::string wantAll;
        // Every line gets the written line end, even a last line without one in the file, such as
        // the "e" of the third case.
        for (const std::string& line : want) wantAll += line + std::string(lineEnd);
        EXPECT_EQ(wantAll, all);
        // X stands only in refused lines or after the Ctrl-Z, so finding one in a run means a line
        // was taken that should not have been.
        EXPECT_EQ(std::string::npos, taken.find('X'));
        // The s suffix keeps both bytes in the set. As a plain literal it would end at the NUL,
        // and the search would find nothing whatever the run held.
        EXPECT_EQ(std::string::npos, taken.find_first_of("\0\x1a"s));
      }
    }
  }
}

// A line longer than the text memory would take is left to ReadLineView,
// which raises 14 for it; the lines before it are taken.
TEST_F(InputFileTest, LeavesALineTheTextMemoryWouldRefuse) {
  host_.AddFile("C:\\IN.TXT", "abc\r\n" + std::string(11, 'x') + "\r\nz\r\n");
  InputFile& input = Files().OpenInput(1, "IN.TXT");
  // With ten bytes of room "abc" fits and the eleven x do not, so the run ends after five bytes.
  // The predicate below accepts every line, so it is the room that stops the run, and "z" behind
  // the long line is not taken either.
  const TextSpace small(10);
  ASSERT_FALSE(input.AtEnd());  // the first block is read
  EXPECT_EQ("abc\r\n",
            input.TakeOrdinaryLines(small, LineEnd::kCrLf, [](std::string_view) { return true; }));
  EXPECT_EQ(14, RaisedCode([&] { input.ReadLineView(small); }));
  files_->Close(1);
}

TEST_F(InputFileTest, LimitsALineTo32766Bytes) {
  const std::string atLimit(InputFile::kMaxLineLength, 'x');
  struct LimitCase {
    const char* name;
    std::string bytes;
    // 0 where the line is read, 5 where it is longer than the limit.
    std::int16_t want;
    std::string wantLine;  // when no code is raised
  };
  // Dropped NULs take no room in the line.
  const std::string withNuls =
      std::string(3, '\0') + atLimit.substr(1) + std::string(2, '\0') + "x";
  // withNuls holds 3 + 32765 + 2 + 1 = 32771 bytes, of which 32766 are left once the five NULs are
  // dropped: exactly the limit. The limit therefore counts the bytes kept, not the bytes read. The
  // line end is not counted either.
  const LimitCase cases[] = {
      {"at the limit", atLimit + "\r\nz", 0, atLimit},
      {"at the limit, unterminated", atLimit, 0, atLimit},
      {"at the limit, ended by an LF", atLimit + "\nz", 0, atLimit},
      {"at the limit with NULs inside", withNuls + "\r\n", 0, atLimit.substr(1) + "x"},
      {"one past", atLimit + "y\r\n", 5, ""},
      {"one past, ended by an LF", atLimit + "y\n", 5, ""},
  };
  for (const LimitCase& c : cases) {
    // With 7-byte blocks a line at the limit is put together from more than 4600 blocks, so its
    // length has to be carried across them.
    for (std::size_t blockSize : {std::size_t{7}, InputFile::kDefaultBlockSize}) {
      for (Form form : kForms) {
        SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(blockSize) +
                     (form == Form::kView ? ", view" : ", string"));
        host_.AddFile("C:\\LONG", c.bytes);
        FileTable& files = Files(blockSize);
        files.OpenInput(1, "LONG");
        std::string line;
        EXPECT_EQ(c.want, RaisedCode([&] {
                    if (form == Form::kString) {
                      files.Input(1).ReadLine(line, space_);
                    } else {
                      line = files.Input(1).ReadLineView(space_);
                    }
                  }));
        // What the string holds after a raised code is left open, so it is compared only where the
        // read succeeded.
        if (c.want == 0) {
          EXPECT_EQ(c.wantLine, line);
        }
        files.Close(1);
      }
    }
  }
}

TEST_F(InputFileTest, RaisesOutOfStringSpaceWhenTheTextMemoryRunsOutFirst) {
  struct SpaceCase {
    const char* name;
    std::size_t room;
    std::string bytes;
    std::int16_t want;
  };
  // Whichever bound is met first gives the code. With room for 20000 bytes the 40000-byte line
  // runs out of space before it reaches 32766 and raises 14; with room for 40000 it passes 32766
  // first and raises 5.
  const SpaceCase cases[] = {
      {"line fills the room", 10, "0123456789\r\n", 0},
      {"one byte more than the room", 10, "0123456789A\r\n", 14},
      {"room below the line limit", 20000, std::string(40000, 'x'), 14},
      {"room above the line limit", 40000, std::string(40000, 'x'), 5},
  };
  for (const SpaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    space_ = TextSpace(c.room + 100);
    // Reserving 100 of room + 100 bytes leaves exactly room, which checks that space already in
    // use counts against the line.
    space_.Reserve(100);
    host_.AddFile("C:\\IN", c.bytes);
    FileTable& files = Files();
    files.OpenInput(1, "IN");
    EXPECT_EQ(c.want, RaisedCode([&] { files.Input(1).ReadLineView(space_); }));
    files.Close(1);
    // Opening again starts the file from its first byte for the other form. The same space_ serves
    // both, so the first case also shows that reading the view used up none of the ten bytes.
    files.OpenInput(1, "IN");
    EXPECT_EQ(c.want, RaisedCode([&] { ReadLine(files.Input(1)); }));
    files.Close(1);
  }
}

TEST_F(InputFileTest, AtEndConsumesNothingAndTheEndStaysReached) {
  host_.AddFile("C:\\IN", "abc\r\n");
  FileTable& files = Files();
  files.OpenInput(1, "IN");
  EXPECT_FALSE(files.Input(1).AtEnd());
  EXPECT_FALSE(files.Input(1).AtEnd());
  EXPECT_EQ("abc", ReadLine(files.Input(1)));
  EXPECT_TRUE(files.Input(1).AtEnd());
  // Taken once the end has been found: from here neither another AtEnd nor the failing read may
  // ask the host again.
  std::size_t readsAtEnd = ReadCalls();
  EXPECT_TRUE(files.Input(1).AtEnd());
  EXPECT_EQ(62, RaisedCode([&] { ReadLine(files.Input(1)); }));
  EXPECT_EQ(readsAtEnd, ReadCalls());
  files.Close(1);
}

TEST_F(InputFileTest, ReadsADiskFileInBlocksAndFromTheStartAfterReopening) {
  host_.AddFile("C:\\BBS\\AREAS.BBS", "first\r\nsecond\r\n");
  // Makes \BBS the current directory of C:, so that "areas.bbs" finds the file there, in spite of
  // the lower case, and "..\BBS" leads back to it.
  host_.SetDriveDirectory('C', "\\BBS");
  FileTable& files = Files();
  files.OpenInput(1, "areas.bbs");
  EXPECT_EQ("first", ReadLine(files.Input(1)));
  EXPECT_EQ("second", ReadLine(files.Input(1)));
  EXPECT_TRUE(files.Input(1).AtEnd());
  // The first read brings all 15 bytes, the second finds nothing more. Asking for the end
  // therefore costs a call of its own.
  EXPECT_EQ(2u, ReadCalls());  // one block and the end
  files.Close(1);
  files.OpenInput(1, "..\\BBS\\AREAS.BBS");
  EXPECT_EQ("first", ReadLine(files.Input(1)));
  // Number 1 is still open with a line unread; CloseAll closes it and returns nullopt because no
  // close failed.
  EXPECT_EQ(std::nullopt, files.CloseAll());
  EXPECT_FALSE(files_->IsOpen(1));
  EXPECT_EQ(0u, host_.openHandleCount());
}

TEST_F(InputFileTest, ReadsADeviceOneBytePerRequestWithCtrlZOrdinary) {
  host_.AddDevice("C:\\DEV\\AUX",
                  "ab\x1a"
                  "c\r\nd");
  host_.SetStandardInput("typed\r\n\x1a");
  FileTable& files = Files();
  files.OpenInput(1, "\\DEV\\AUX");
  // "cons:" reads the standard input set above.
  files.OpenInput(2, "cons:");
  EXPECT_EQ(
      "ab\x1a"
      "c",
      ReadLine(files.Input(1)));
  EXPECT_EQ("d", ReadLine(files.Input(1)));
  EXPECT_TRUE(files.Input(1).AtEnd());
  // The second input has been opened but not yet read, so these calls all belong to the device.
  // They also show that opening reads nothing.
  EXPECT_EQ(8u, ReadCalls());  // seven bytes and the end
  EXPECT_EQ("typed", ReadLine(files.Input(2)));
  EXPECT_EQ("\x1a", ReadLine(files.Input(2)));
  EXPECT_TRUE(files.Input(2).AtEnd());
  // One call for each of the two opens.
  EXPECT_EQ(2, faults_->callsOf(HostOp::kSetRawMode));
  EXPECT_EQ(std::nullopt, files.CloseAll());
}

TEST_F(InputFileTest, OpenRaisesTheCodeOfEachFailureAndLeavesNothingOpen) {
  struct OpenCase {
    const char* label;
    std::string name;
    int number;
    std::int16_t want;
  };
  host_.AddFile("C:\\BBS\\AREAS.BBS", "x\r\n");
  host_.AddFile("C:\\HELD", "x");
  host_.AddFile("C:\\LOCKED", "x");
  host_.HoldFile("C:\\HELD");
  host_.HoldFile("C:\\LOCKED", Fault::kLockViolation);
  host_.AddDrive('A');
  host_.SetDriveFault('A', Fault::kNotReady);
  host_.AddDevice("C:\\RAWLESS");
  // The raw mode case is the one device in the list, so the failure planned for the first
  // kSetRawMode call is still waiting when it is reached. A device case placed before it would use
  // that failure up.
  const OpenCase cases[] = {
      {"empty name", "", 1, 52},
      {"wildcard", "*.BBS", 1, 64},
      {"no such drive", "Q:AREAS.BBS", 1, 68},
      {"number 0", "C:\\BBS\\AREAS.BBS", 0, 52},
      {"number 256", "C:\\BBS\\AREAS.BBS", 256, 52},
      {"number in use", "C:\\BBS\\AREAS.BBS", 9, 55},
      {"pipe", "PIPE:", 1, 68},
      {"pipe in lower case", "pipe:x", 1, 68},
      {"missing file", "C:\\BBS\\NONE.BBS", 1, 53},
      {"missing directory", "C:\\NODIR\\AREAS.BBS", 1, 76},
      {"a directory", "C:\\BBS", 1, 75},
      {"sharing violation", "C:\\HELD", 1, 70},
      {"lock violation", "C:\\LOCKED", 1, 70},
      {"drive not ready", "A:\\AREAS.BBS", 1, 71},
      {"raw mode refused", "C:\\RAWLESS", 1, 57},
  };
  faults_->FailOn(HostOp::kSetRawMode, 1, Fault::kOtherRefusal);
  FileTable& files = Files();
  host_.AddFile("C:\\OTHER", "");
  // Keeps number 9 busy for the "number in use" case and holds the one handle that the loop
  // expects to find open.
  files.OpenInput(9, "C:\\OTHER");
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.want, RaisedCode([&] { files.OpenInput(c.number, c.name); }));
    EXPECT_FALSE(files_->IsOpen(1));
    // The one handle is that of number 9. An open that fails late, as when raw mode is refused,
    // must close the handle it already got, or this would be 2.
    EXPECT_EQ(1u, host_.openHandleCount());
  }
}

// Where a name breaks several rules at once, the earlier check decides,
// and nothing that fails before the open asks the host to open anything.
TEST_F(InputFileTest, OpenChecksInTurnAndTheFirstFailureDecides) {
  struct OrderCase {
    const char* label;
    std::string name;
    int number;
    std::int16_t want;
    bool opens;  // whether the host is asked to open
  };
  // Together the cases fix the order: the name, its drive, the number, the pipe, then the host.
  // "CONS:*" under number 9 shows the exception: its star would raise 64 under the name rules, but
  // a device name goes straight on to the number and raises 55.
  const OrderCase cases[] = {
      {"empty name before a number in use", "", 9, 52, false},
      {"empty name before a bad number", "", 0, 52, false},
      {"bad name before a number in use", "A+B.BBS", 9, 64, false},
      {"bad name before a bad number", "*.BBS", 256, 64, false},
      {"missing drive before a number in use", "Q:X", 9, 68, false},
      {"bad number before a missing file", "NONE.BBS", 0, 52, false},
      {"number in use before a missing file", "NONE.BBS", 9, 55, false},
      {"number in use before a pipe", "PIPE:", 9, 55, false},
      {"bad number before a pipe", "PIPE:", 0, 52, false},
      {"a device name skips the name rules", "CONS:*", 9, 55, false},
      {"pipe before the host", "pipe:*", 1, 68, false},
      {"a name past every check reaches the host", "\\NODIR\\X", 1, 76, true},
  };
  FileTable& files = Files();
  host_.AddFile("C:\\OTHER", "");
  files.OpenInput(9, "C:\\OTHER");
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Opening number 9 was itself counted, so each case looks at the difference.
    std::size_t opensBefore = OpenCalls();
    EXPECT_EQ(c.want, RaisedCode([&] { files.OpenInput(c.number, c.name); }));
    EXPECT_EQ(c.opens ? 1u : 0u, OpenCalls() - opensBefore);
    EXPECT_FALSE(files_->IsOpen(1));
    EXPECT_EQ(1u, host_.openHandleCount());
  }
}

TEST_F(InputFileTest, RefusedReadsAndClosesRaiseTheMappedCode) {
  struct FaultCase {
    const char* label;
    bool device;
    HostOp op;
    Fault fault;
    std::int16_t want;
  };
  // The code depends on the kind of file as well as on the fault: kNotReady gives 71 on disk and
  // 24 on a device, and kOtherRefusal on a close gives 75 on disk and 57 on a device.
  const FaultCase cases[] = {
      {"read refused on disk", false, HostOp::kRead, Fault::kAccessDenied, 75},
      {"read locked on disk", false, HostOp::kRead, Fault::kLockViolation, 70},
      {"disk not ready", false, HostOp::kRead, Fault::kNotReady, 71},
      {"read refused on a device", true, HostOp::kRead, Fault::kOtherRefusal, 57},
      {"device not ready", true, HostOp::kRead, Fault::kNotReady, 24},
      {"close refused on disk", false, HostOp::kClose, Fault::kOtherRefusal, 75},
      {"close refused on a device", true, HostOp::kClose, Fault::kOtherRefusal, 57},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    if (c.device) {
      host_.AddDevice("C:\\IN", "a\r\n");
    } else {
      host_.AddFile("C:\\IN", "a\r\n");
    }
    FileTable& files = Files();
    files.OpenInput(1, "IN");
    // Planned after the open, so that the failure falls on the first read or close.
    faults_->FailOn(c.op, 1, c.fault);
    if (c.op == HostOp::kRead) {
      EXPECT_EQ(c.want, RaisedCode([&] { files.Input(1).AtEnd(); }));
      // A failed read leaves the number open, and the caller still has to close it.
      EXPECT_TRUE(files_->IsOpen(1));
    }
    // After a failed read the close itself succeeds. A failed close raises its code, yet the
    // number and the handle are free afterwards.
    EXPECT_EQ(c.op == HostOp::kClose ? c.want : 0, RaisedCode([&] { files.Close(1); }));
    EXPECT_FALSE(files_->IsOpen(1));
    EXPECT_EQ(0u, host_.openHandleCount());
  }
}

TEST_F(InputFileTest, ReadingNeedsANumberOpenForReading) {
  FileTable& files = Files();
  EXPECT_EQ(52, RaisedCode([&] { ReadLine(files.Input(1)); }));
  EXPECT_EQ(52, RaisedCode([&] { files.Input(0).AtEnd(); }));
  EXPECT_EQ(52, RaisedCode([&] { files.Input(256).AtEnd(); }));
  // Closing a number that is not open raises nothing.
  EXPECT_EQ(0, RaisedCode([&] { files.Close(3); }));
}

}  // namespace
}  // namespace tagmix::test
