/*
 * Drives OutputFile through a FileTable over an in-memory host and a fault layer, and compares the
 * bytes that reach the disk, the host calls made and the codes raised. A test builds a table with
 * Files(), opens a file under a number, writes items and lines, and closes it by number or with
 * CloseAll. Bytes are held in a block until more arrive, so a failure may appear in a later write
 * or at the close; the tests pin down which, and what is left on disk. The tests of opening check
 * that a refused open changes no file.
 */
#include "textio/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/line_end.h"
#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "support/raised_code.h"
#include "textio/file_table.h"

namespace tagmix::test {
namespace {

// The full path of the file that the tests open as "$BBS$.CTL". The current directory of C: is its
// root here, so both names mean the same file.
constexpr const char* kOut = "C:\\$BBS$.CTL";

class OutputFileTest : public ::testing::Test {
 protected:
  // A new file table whose writers get blocks of the size and the line end.
  FileTable& Files(std::size_t blockSize = OutputFile::kDefaultBlockSize,
                   LineEnd lineEnd = OutputFile::kDefaultLineEnd) {
    // The former table is destroyed first, so a reference to it must not be used after this.
    // Readers keep their default block size, as only the writers are under test.
    files_.emplace(*faults_, InputFile::kDefaultBlockSize, blockSize, lineEnd);
    return *files_;
  }

  // Counts calls since the fault layer was made; Fresh sets it back to zero.
  std::size_t Count(HostOp op) const { return static_cast<std::size_t>(faults_->callsOf(op)); }

  /// A fresh disk, and a fresh fault layer over it, for the next case.
  void Fresh() {
    // files_ keeps the table made before, so a case calls Files after this. The host keeps its
    // address, and the new layer starts with no calls counted and no failures planned.
    host_ = MemoryHost();
    faults_.emplace(host_);
  }

  // Declared from the bottom layer up, because each is built over the one before; destruction runs
  // the other way and takes the table first.
  MemoryHost host_;
  std::optional<FaultInjectingHost> faults_{std::in_place, host_};
  std::optional<FileTable> files_;
};

// One step of a case: endsLine chooses WriteLine, which adds the line end, over Write, which adds
// nothing.
struct Write {
  bool endsLine;
  std::string text;
};

TEST_F(OutputFileTest, WritesItemsAndLinesByteForByteAtEveryBlockSize) {
  using namespace std::string_literals;
  struct WriteCase {
    const char* name;
    std::vector<Write> writes;
    std::string want;
  };
  // "\tAREA 1\t" is 8 bytes, and 8 + 292 = 300.
  const std::string copied = "\tAREA 1\t" + std::string(292, 'c');
  // The writer adds line ends and nothing else: a Ctrl-Z, NUL or CR LF inside an item goes out as
  // it came, and closing does not finish a line left open, as "one\r\ntwo" shows.
  const WriteCase cases[] = {
      {"items join with nothing between",
       {{false, "AREA"}, {false, "\t"}, {false, "0020"}, {false, "\t"}, {true, "FOO"}},
       "AREA\t0020\tFOO\r\n"},
      {"a 300-byte line stays one line", {{true, copied}}, copied + "\r\n"},
      {"an empty line", {{true, ""}, {true, "x"}}, "\r\nx\r\n"},
      {"control bytes inside items pass unchanged",
       {{false, "a\x1a"}, {true, "\r\nb\0c"s}},
       "a\x1a\r\nb\0c\r\n"s},
      {"a line left open stays open", {{true, "one"}, {false, "two"}}, "one\r\ntwo"},
      {"nothing written", {}, ""},
  };
  for (const WriteCase& c : cases) {
    // With blocks of one byte the CR and the LF of a line end go out in different blocks.
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                  OutputFile::kDefaultBlockSize}) {
      SCOPED_TRACE(std::string(c.name) + ", block " + std::to_string(blockSize));
      FileTable& files = Files(blockSize);
      // Each round opens the same file again, and the open empties it. Without that, the bytes of
      // the round before could show up, most plainly in the case that writes nothing.
      files.OpenOutput(2, "$BBS$.CTL");
      for (const Write& write : c.writes) {
        if (write.endsLine) {
          files.Output(2).WriteLine(write.text);
        } else {
          files.Output(2).Write(write.text);
        }
      }
      files.Close(2);
      EXPECT_EQ(c.want, host_.FileContents(kOut));
    }
  }
}

// Given LF, a file ends every line with it, the empty line included, and still
// leaves the bytes of an item as they are.
TEST_F(OutputFileTest, EndsEveryLineWithTheLineEndItIsGiven) {
  for (std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                OutputFile::kDefaultBlockSize}) {
    SCOPED_TRACE("block " + std::to_string(blockSize));
    FileTable& files = Files(blockSize, LineEnd::kLf);
    OutputFile& output = files.OpenOutput(2, "$BBS$.CTL");
    EXPECT_EQ(LineEnd::kLf, output.lineEnd());
    output.WriteLine("one");
    output.Write("AREA\t");
    output.WriteLine("0020");
    output.WriteLine("");
    // The setting governs the end that WriteLine adds, not the contents of an item, so this CR LF
    // stays in a file whose lines end in LF.
    output.Write("a\r\n");
    output.WriteLine("b");
    files.Close(2);
    EXPECT_EQ("one\nAREA\t0020\n\na\r\nb\n", host_.FileContents(kOut));
  }
}

TEST_F(OutputFileTest, HoldsBytesBackUntilABlockIsFullAndTheNextByteComes) {
  // With blocks of 4, "abcd" fills a block but stays in memory. The "e" pushes it out and is held
  // itself. "fghijklm" then completes and pushes out "efgh" and "ijkl", which makes three writes,
  // and "m" waits for the close.
  FileTable& files = Files(4);
  files.OpenOutput(2, "$BBS$.CTL");
  files.Output(2).Write("abcd");
  EXPECT_EQ("", host_.FileContents(kOut));
  files.Output(2).Write("e");
  EXPECT_EQ("abcd", host_.FileContents(kOut));
  files.Output(2).Write("fghijklm");
  EXPECT_EQ("abcdefghijkl", host_.FileContents(kOut));
  EXPECT_EQ(3u, Count(HostOp::kWrite));
  EXPECT_EQ(std::nullopt, files.CloseAll());
  EXPECT_EQ("abcdefghijklm", host_.FileContents(kOut));
  EXPECT_EQ(0u, host_.openHandleCount());
}

TEST_F(OutputFileTest, CutsAnOldFileOffAtOpenAndCreatesOnlyAMissingOne) {
  host_.AddDirectory("C:\\BBS");
  host_.AddFile(kOut, "an old control file, longer than the new one\r\n");
  FileTable& files = Files();
  files.OpenOutput(2, "$bbs$.ctl");
  // The old bytes are gone as soon as the file is open, before anything is written, so a shorter
  // new text leaves no old tail behind.
  EXPECT_EQ("", host_.FileContents(kOut));
  files.Output(2).WriteLine("new");
  files.Close(2);
  EXPECT_EQ("new\r\n", host_.FileContents(kOut));
  // The old file was found under a lower-case name and emptied in place, so none was created.
  EXPECT_TRUE(host_.created().empty());

  files.OpenOutput(3, "C:\\BBS\\NEW.CTL");
  // A file opened and closed without a write still exists, empty.
  files.Close(3);
  EXPECT_EQ("", host_.FileContents("C:\\BBS\\NEW.CTL"));
  EXPECT_EQ(std::vector<std::string>{"C:\\BBS\\NEW.CTL"}, host_.created());
}

TEST_F(OutputFileTest, AFullDiskKeepsWhatFitClosesTheFileAndWritesNoMore) {
  struct FullCase {
    const char* name;
    std::size_t blockSize;
    std::string item;
    bool failsInWrite;  // else the item is held and the close fails
    std::string want;
  };
  // The disk takes 5 bytes. With blocks of 4, "abcd" goes out whole and of "efgh" only "e" fits,
  // so Write itself raises 61. With the default block all eight bytes are held, Write succeeds,
  // and the shortage shows when the file is closed.
  const FullCase cases[] = {
      {"in a block write", 4, "abcdefghij", true, "abcde"},
      {"in the final write", OutputFile::kDefaultBlockSize, "abcdefgh", false, "abcde"},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host_.SetCapacity('C', 5);
    FileTable& files = Files(c.blockSize);
    OutputFile& output = files.OpenOutput(2, "$BBS$.CTL");
    Raised raised = RaisedCode([&] { output.Write(c.item); });
    if (c.failsInWrite) {
      EXPECT_EQ(61, raised);
    } else {
      EXPECT_EQ(0, raised);
      // CloseAll returns the failure, with the number of the file and its code, where Close raises
      // it.
      EXPECT_EQ((CloseFailure{2, code::kDiskFull}), files.CloseAll());
    }
    EXPECT_FALSE(files_->IsOpen(2));
    EXPECT_EQ(0u, host_.openHandleCount());
    std::size_t writes = Count(HostOp::kWrite);
    // The file is already closed in both cases, so there is nothing left to report, and the bytes
    // that did not fit are not tried again.
    EXPECT_EQ(std::nullopt, files.CloseAll());
    EXPECT_EQ(writes, Count(HostOp::kWrite));
    EXPECT_EQ(c.want, host_.FileContents(kOut));
    // The number is free again, hence 52, the code for a number that is not open.
    EXPECT_EQ(52, RaisedCode([&] { files.Output(2).Write("x"); }));
    if (c.failsInWrite) {
      // Closed by itself, not by the table, the file may still be held: it
      // refuses more bytes as its free number does.
      EXPECT_EQ(52, RaisedCode([&] { output.WriteLine("x"); }));
      EXPECT_EQ(52, RaisedCode([&] { output.Write(c.item); }));
      EXPECT_EQ(writes, Count(HostOp::kWrite));
      EXPECT_EQ(c.want, host_.FileContents(kOut));
    }
  }
}

// On a file system without locks another program may write the output at
// the same time: the file is checked before each block and read back at the
// close, and once it is not as this file left it, it is the other program's.
TEST_F(OutputFileTest, AnUnlockedFileAnotherProgramWritesIsLeftToItWith70) {
  enum class Meanwhile { kNothing, kOverwritten, kCutOff };
  struct UnlockedCase {
    const char* name;
    Meanwhile meanwhile;
    int raisedByWrite;
    std::optional<CloseFailure> atClose;
    std::string want;
  };
  // When the other program acts, "abcd" is on disk and "efgh" is held. Overwriting leaves "XYcd",
  // still 4 bytes long, so the check before the next block passes, the rest is written, and the
  // mismatch comes out when the close reads back. Cutting leaves 0 bytes where 4 are expected, so
  // the write raises 70 before "efgh" goes out.
  const UnlockedCase cases[] = {
      {"nobody else", Meanwhile::kNothing, 0, std::nullopt, "abcdefghij"},
      // The same length: only the bytes read back tell.
      {"overwritten in place", Meanwhile::kOverwritten, 0, CloseFailure{2, code::kPermissionDenied},
       "XYcdefghij"},
      // Found before the next block, which is then never written.
      {"cut off", Meanwhile::kCutOff, 70, std::nullopt, ""},
  };
  for (const UnlockedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host_.SetWithoutLocks();
    FileTable& files = Files(/*blockSize=*/4);
    OutputFile& output = files.OpenOutput(2, "$BBS$.CTL");
    output.Write("abcdefgh");
    // The other program is played by a second handle opened on host_ directly, past the fault
    // layer.
    OpenResult other = host_.OpenForWriting(kOut);
    ASSERT_TRUE(other.ok());
    if (c.meanwhile == Meanwhile::kOverwritten) {
      EXPECT_EQ(2u, host_.Write(other.handle, "XY", 2).count);
    } else if (c.meanwhile == Meanwhile::kCutOff) {
      EXPECT_EQ(Fault::kNone, host_.Truncate(other.handle));
    }
    EXPECT_EQ(Fault::kNone, host_.Close(other.handle));
    // "efgh" already fills the block, so these two bytes force it out and bring on the check.
    EXPECT_EQ(c.raisedByWrite, RaisedCode([&] { output.Write("ij"); }));
    // A write that raised has already closed the file, which leaves nothing for CloseAll to
    // report.
    if (c.raisedByWrite == 0) {
      EXPECT_EQ(c.atClose, files.CloseAll());
    }
    if (c.meanwhile != Meanwhile::kNothing) {
      // Code 70 has other causes too, such as a file held by another program, so the table keeps a
      // text that tells this one apart.
      EXPECT_EQ("another program wrote it at the same time (its file system has no locks)",
                files.failure().WhatFor(code::kPermissionDenied));
      // The failure is reported once: a second CloseAll finds no open file.
      EXPECT_EQ(std::nullopt, files.CloseAll());
    }
    EXPECT_EQ(0u, host_.openHandleCount());
    EXPECT_EQ(c.want, host_.FileContents(kOut));
  }
}

TEST_F(OutputFileTest, OtherWriteFailuresLoseTheBlockAndLeaveTheFileOpen) {
  struct WriteFaultCase {
    Fault fault;
    std::int16_t want;
  };
  const WriteFaultCase cases[] = {
      {Fault::kAccessDenied, 75},
      {Fault::kSharingViolation, 70},
      {Fault::kWriteProtected, 70},
      {Fault::kNotReady, 71},
  };
  for (const WriteFaultCase& c : cases) {
    SCOPED_TRACE(FaultName(c.fault));
    Fresh();
    faults_->FailOn(HostOp::kWrite, 1, c.fault);
    FileTable& files = Files(4);
    files.OpenOutput(2, "$BBS$.CTL");
    files.Output(2).Write("abcd");
    // The refused write is that of "abcd", set off by the arrival of "efgh". Neither reaches the
    // disk: the first block is dropped and the item that raised is not kept, so the file goes on
    // with "ij" as its first bytes.
    EXPECT_EQ(c.want, RaisedCode([&] { files.Output(2).Write("efgh"); }));
    // Unlike a full disk, these failures do not close the file, so writing can go on and the close
    // is still due.
    EXPECT_TRUE(files_->IsOpen(2));
    files.Output(2).WriteLine("ij");
    files.Close(2);
    EXPECT_EQ("ij\r\n", host_.FileContents(kOut));
  }
}

// Only bytes on the disk itself survive a power cut after the run: the
// close flushes them after the last write, before the handle goes.
TEST_F(OutputFileTest, CloseFlushesWhatWasWrittenBeforeClosing) {
  FileTable& files = Files(4);
  files.OpenOutput(2, "$BBS$.CTL");
  files.Output(2).WriteLine("abcdef");
  // Marks where the calls of the close begin. Of the 8 bytes "abcdef\r\n" the first block is out
  // already, and the full second block is still held, so the close has one write to do.
  std::size_t before = faults_->calls().size();
  files.Close(2);
  std::vector<std::string_view> ops;
  for (std::size_t i = before; i < faults_->calls().size(); ++i) {
    ops.push_back(HostOpName(faults_->calls()[i].op));
  }
  // The order is the point: a flush before the last write would miss its bytes, and after the
  // close there is no handle to flush through.
  EXPECT_EQ((std::vector<std::string_view>{"Write", "Flush", "Close"}), ops);
  EXPECT_EQ("abcdef\r\n", host_.FileContents(kOut));
}

TEST_F(OutputFileTest, AFailingCloseClosesTheFileFirst) {
  struct CloseCase {
    const char* name;
    HostOp op;
    Fault fault;
    std::int16_t want;
  };
  // Each case breaks one step of the close: the last write, the flush or the closing of the
  // handle. Whichever fails gives the code, and the steps after it must not be skipped to the
  // point of leaving the handle open.
  const CloseCase cases[] = {
      {"last write refused", HostOp::kWrite, Fault::kAccessDenied, 75},
      {"close refused", HostOp::kClose, Fault::kOtherRefusal, 75},
      {"close locked", HostOp::kClose, Fault::kLockViolation, 70},
      {"hardware error on close", HostOp::kClose, Fault::kHardwareError, 57},
      {"no room left to flush", HostOp::kFlush, Fault::kDiskFull, 61},
      {"I/O error while flushing", HostOp::kFlush, Fault::kHardwareError, 57},
      {"flush refused", HostOp::kFlush, Fault::kOtherRefusal, 75},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    FileTable& files = Files();
    files.OpenOutput(2, "$BBS$.CTL");
    // The line is short enough to stay in the block, so the first kWrite call is the one the close
    // makes.
    files.Output(2).WriteLine("abc");
    faults_->FailOn(c.op, 1, c.fault);
    EXPECT_EQ(c.want, RaisedCode([&] { files.Close(2); }));
    EXPECT_FALSE(files_->IsOpen(2));
    EXPECT_EQ(0u, host_.openHandleCount());
  }
}

TEST_F(OutputFileTest, OpenRaisesTheCodeOfEachFailureAndLeavesTheFileAlone) {
  struct OpenCase {
    const char* label;
    std::string name;
    HostOp failingOp;
    Fault fault;
    std::int16_t want;
  };
  constexpr HostOp kNoOp = HostOp::kSetRawMode;  // never called by an open for writing
  // Which host call a case meets depends on the disk: "$BBS$.CTL" does not exist and has to be
  // created, while OLD.CTL exists and is opened and then cut. A refused cut comes when the handle
  // is already open, so that handle has to be closed again.
  const OpenCase cases[] = {
      {"empty name", "", kNoOp, Fault::kNone, 52},
      {"wildcard", "$BBS$.*", kNoOp, Fault::kNone, 64},
      {"no such drive", "Q:$BBS$.CTL", kNoOp, Fault::kNone, 68},
      {"missing directory", "\\NODIR\\$BBS$.CTL", kNoOp, Fault::kNone, 76},
      {"read-only file", "READONLY.CTL", kNoOp, Fault::kNone, 75},
      {"a directory", "\\BBS", kNoOp, Fault::kNone, 75},
      {"held by another program", "HELD.CTL", kNoOp, Fault::kNone, 70},
      {"directory full", "$BBS$.CTL", HostOp::kCreateNewFile, Fault::kDirectoryFull, 67},
      {"no handle to create", "$BBS$.CTL", HostOp::kCreateNewFile, Fault::kTooManyOpenFiles, 67},
      {"create refused", "$BBS$.CTL", HostOp::kCreateNewFile, Fault::kAccessDenied, 75},
      {"no handle to open", "OLD.CTL", HostOp::kOpenForWriting, Fault::kTooManyOpenFiles, 67},
      {"write-protected disk", "OLD.CTL", HostOp::kOpenForWriting, Fault::kWriteProtected, 70},
      {"drive not ready", "OLD.CTL", HostOp::kOpenForWriting, Fault::kNotReady, 71},
      {"cut refused", "OLD.CTL", HostOp::kTruncate, Fault::kAccessDenied, 75},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    host_.AddDirectory("C:\\BBS");
    host_.AddFile("C:\\READONLY.CTL", "keep");
    host_.SetReadOnly("C:\\READONLY.CTL");
    host_.AddFile("C:\\HELD.CTL", "keep");
    host_.HoldFile("C:\\HELD.CTL");
    host_.AddFile("C:\\OLD.CTL", "keep");
    // Cases with kNone fail through their name or the state of the disk, and plan no fault.
    if (c.fault != Fault::kNone) faults_->FailOn(c.failingOp, 1, c.fault);
    // A copy of all files and their contents, taken once the disk is set up. The comparison after
    // the open thus catches a file emptied as well as one created.
    std::map<std::string, std::string> before = host_.AllFiles();
    FileTable& files = Files();
    EXPECT_EQ(c.want, RaisedCode([&] { files.OpenOutput(2, c.name); }));
    EXPECT_FALSE(files_->IsOpen(2));
    EXPECT_EQ(0u, host_.openHandleCount());
    EXPECT_EQ(before, host_.AllFiles());
  }
}

TEST_F(OutputFileTest, RefusesAFileThatIsOpenOrWasReadWithoutTouchingIt) {
  struct SameFileCase {
    const char* label;
    const char* readName;  // opened under 1 first
    bool closeReader;
    const char* writeName;
  };
  // A file is known by what it is, not by how its name is spelled, so links and other spellings
  // are refused too. Opening it for reading is enough to bar it, even when no line was taken and
  // the reader is closed.
  const SameFileCase cases[] = {
      {"same name", "$BBS$.CTL", false, "$BBS$.CTL"},
      {"another spelling", "C:\\BBS\\..\\$bbs$.ctl", false, ".\\$BBS$.CTL"},
      {"a link to the open file", "$BBS$.CTL", false, "C:\\BBS\\ALIAS.CTL"},
      {"a file read and closed", "$BBS$.CTL", true, "C:/$BBS$.CTL"},
      {"a link to a file read and closed", "C:\\BBS\\ALIAS.CTL", true, "$BBS$.CTL"},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    FileTable& files = Files();
    host_.AddFile(kOut, "control file\r\n");
    host_.AddLink("C:\\BBS\\ALIAS.CTL", kOut);
    files.OpenInput(1, c.readName);
    if (c.closeReader) files.Close(1);
    // Counted after the reader is opened, so the check below shows that the refusal makes no
    // further call through the fault layer.
    std::size_t operations = faults_->calls().size();
    EXPECT_EQ(55, RaisedCode([&] { files.OpenOutput(2, c.writeName); }));
    EXPECT_EQ(operations, faults_->calls().size());
    EXPECT_EQ("control file\r\n", host_.FileContents(kOut));
    EXPECT_EQ(std::nullopt, files.CloseAll());
  }
}

// Where an open breaks several rules at once, the earlier check decides, and
// none of them lets the file system be asked to open or create anything.
TEST_F(OutputFileTest, OpenChecksInTurnAndTheFirstFailureDecides) {
  struct OrderCase {
    const char* label;
    std::string name;
    int number;
    std::int16_t want;
  };
  // The order shown is the name, the drive, the number, then the file itself. The last case uses
  // the free number 3, so its 55 can only come from the file being open; being read-only would
  // have given 75.
  const OrderCase cases[] = {
      {"empty name before a number in use", "", 2, 52},
      {"bad name before a number in use", "$BBS$.*", 2, 64},
      {"bad name before a bad number", "$BBS$.*", 0, 64},
      {"missing drive before a number in use", "Q:$BBS$.CTL", 2, 68},
      {"bad number before a missing directory", "\\NODIR\\X.CTL", 256, 52},
      {"number in use before a missing directory", "\\NODIR\\X.CTL", 2, 55},
      {"an open read-only file is refused as open, not as read-only", "$BBS$.CTL", 3, 55},
  };
  host_.AddFile(kOut, "read-only control file\r\n");
  host_.SetReadOnly(kOut);
  host_.AddFile("C:\\IN", "");
  FileTable& files = Files();
  files.OpenInput(1, "$BBS$.CTL");
  files.OpenInput(2, "IN");
  std::map<std::string, std::string> before = host_.AllFiles();
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.want, RaisedCode([&] { files.OpenOutput(c.number, c.name); }));
    // These counts cover the whole test and stay at 0, since the two files above were opened for
    // reading.
    EXPECT_EQ(0u, Count(HostOp::kOpenForWriting) + Count(HostOp::kCreateNewFile));
    EXPECT_FALSE(files_->IsOpen(3));
    EXPECT_EQ(before, host_.AllFiles());
  }
  EXPECT_EQ(std::nullopt, files.CloseAll());
}

TEST_F(OutputFileTest, RefusesANumberInUseAndAFileOpenForWriting) {
  host_.AddFile("C:\\IN", "");
  FileTable& files = Files();
  files.OpenInput(2, "IN");
  EXPECT_EQ(55, RaisedCode([&] { files.OpenOutput(2, "$BBS$.CTL"); }));
  files.OpenOutput(3, "$BBS$.CTL");
  // The number 4 is free, so 55 here is about the file, already open under 3. The link below leads
  // to the same file and is refused as well.
  EXPECT_EQ(55, RaisedCode([&] { files.OpenOutput(4, "$BBS$.CTL"); }));
  host_.AddLink("C:\\BBS\\ALIAS.CTL", kOut);
  EXPECT_EQ(55, RaisedCode([&] { files.OpenOutput(4, "C:\\BBS\\ALIAS.CTL"); }));
  EXPECT_EQ(52, RaisedCode([&] { files.OpenOutput(0, "OTHER"); }));
  EXPECT_EQ(52, RaisedCode([&] { files.OpenOutput(256, "OTHER"); }));
  // None of the refused opens left a file behind, "OTHER" included.
  EXPECT_EQ(std::vector<std::string>{"C:\\$BBS$.CTL"}, host_.created());
  EXPECT_EQ(std::nullopt, files.CloseAll());
}

TEST_F(OutputFileTest, WritesNeedATargetOpenForWriting) {
  host_.AddFile("C:\\IN", "");
  FileTable& files = Files();
  files.OpenInput(1, "IN");
  // 52 means that no file is open under the number, which covers numbers out of range, such as 256
  // and -1. 54, further down, means that a file is open there but in the other direction: writing
  // to a reader, or asking for a writer as an input.
  EXPECT_EQ(52, RaisedCode([&] { files.Output(2).Write("x"); }));
  EXPECT_EQ(52, RaisedCode([&] { files.Output(256).WriteLine("x"); }));
  EXPECT_EQ(52, RaisedCode([&] { files.Output(-1).Write("x"); }));
  EXPECT_EQ(54, RaisedCode([&] { files.Output(1).WriteLine("x"); }));
  files.OpenOutput(2, "$BBS$.CTL");
  EXPECT_EQ(54, RaisedCode([&] { files.Input(2); }));
  EXPECT_EQ(std::nullopt, files.CloseAll());
}

}  // namespace
}  // namespace tagmix::test
