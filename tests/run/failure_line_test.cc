// The line on standard error of every way a run ends with a status other
// than 0, written out whole, one row a status (and a row for each place
// that raises a status for reasons of its own), on the memory host, whose
// host paths are "/C/..." and whose error numbers have POSIX words.

#include "run/failure_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "host/fault_injecting_host.h"
#include "host/memory_host.h"
#include "run/run.h"
#include "support/allocation_faults.h"
#include "support/allocation_sweep_host.h"
#include "support/console_text.h"
#include "textio/text_io.h"

namespace tagmix::test {
namespace {

// One area after the origin line, 35 bytes in all. The row that leaves the disk a single free byte
// counts on this size, and the rewritten lists differ from it in their number of areas.
const std::string kAreaList = "origin line\r\nC:\\MSG\\FOO FOO 1:2/3\r\n";
// An opening and a closing line with no area between them, which is enough for a run to end with
// status 0. A row that needs a fault in the control file puts its own text in its place.
const std::string kControlFile = "MESSAGE AREAS\r\nEND MESSAGE SECTION\r\n";

// The area list of `count` areas.
std::string AreaListOf(int count) {
  // The first line is not counted as an area, so the list has count + 1 lines: a count of 2 gives
  // the origin line, "D T1" and "D T2", and a count of 0 gives the origin line alone.
  std::string list = "origin line\r\n";
  for (int i = 1; i <= count; ++i) list += "D T" + std::to_string(i) + "\r\n";
  return list;
}

// One way for a run to end: what to change on a working disk, and the status and the line that
// must come of it. The last three fields have defaults, so a row names them only when the memory
// host cannot be set up to fail that way beforehand.
struct LineCase {
  const char* name;
  std::function<void(MemoryHost&)> setUp;  // on the area list and control file above
  int status;
  std::string line;  // without its line end; empty for none
  // A fault for the host's operation of that kind and count, where the memory
  // host has no way of its own to fail so.
  std::optional<HostOp> faultOp = std::nullopt;
  // Looked at only when faultOp is set. The rows that rewrite the area list pass kNone here merely
  // to reach the field after it.
  Fault fault = Fault::kNone;
  // The area list as another program writes it again between the counting
  // and the loading pass.
  std::optional<std::string> rewrittenAreaList = std::nullopt;
};

// Each row runs the whole program, and the comparison takes in all of standard error, so a second
// line, or any line from a good run, fails its row as surely as a wrong word does.
TEST(FailureLineTest, EachStatusWritesItsLine) {
  const std::string kLongTag(InputFile::kMaxLineLength - 9, 'T');
  const LineCase kCases[] = {
      {"a good run", [](MemoryHost&) {}, 0, ""},
      {"a start-up check",
       [](MemoryHost& host) {
         host.SetSystemVersion({2, 0});
       },
       1, "tagmix: Requires DOS 2.10 or later (status 1)"},
      {"the command line", [](MemoryHost& host) { host.SetCommandTail("-aAREAS.BBS -x"); }, 2,
       "tagmix: error on the command line at \"-x\"; usage: TAGMIX -aAREAS.BBS -bBBS.CTL (status "
       "2)"},
      {"a line of the area list too long",
       [](MemoryHost& host) {
         // One byte over the limit of 32766, on the second line, so the line number in the message
         // is not just that of the first line read.
         host.AddFile("C:\\AREAS.BBS", "origin\r\n" + std::string(32767, 'x') + "\r\n");
       },
       5, "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): line 2: longer than 32766 bytes (status 5)"},
      {"a line of $BBS$.CTL too long",
       [&](MemoryHost& host) {
         host.AddFile("C:\\AREAS.BBS", "origin\r\n " + kLongTag + " N\r\n");
       },
       5,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): a line would be longer than 32766 bytes, from line "
       "2 of C:\\AREAS.BBS (/C/AREAS.BBS) (status 5)"},
      {"an area number too large",
       [](MemoryHost& host) {
         host.AddFile("C:\\BBS.CTL", "MESSAGE AREAS\r\nAREA 1E39\r\nEND MESSAGE SECTION\r\n");
       },
       6, "tagmix: C:\\BBS.CTL (/C/BBS.CTL): line 2: the area number is too large (status 6)"},
      {"a new area's number that would repeat the one before",
       [](MemoryHost& host) {
         host.AddFile("C:\\AREAS.BBS", "origin\r\nC:\\FOO FOO N\r\nC:\\BAR BAR N\r\n");
         host.AddFile("C:\\BBS.CTL", "MESSAGE AREAS\r\nAREA 33554430\r\nEND MESSAGE SECTION\r\n");
       },
       6,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): a new area's number would repeat the one before, "
       "from line 3 of C:\\AREAS.BBS (/C/AREAS.BBS) (status 6)"},
      {"more areas than a count holds",
       [](MemoryHost& host) { host.AddFile("C:\\AREAS.BBS", AreaListOf(32768)); }, 6,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): holds more than 32767 areas (status 6)"},
      {"more areas than the table holds",
       [](MemoryHost& host) { host.AddFile("C:\\AREAS.BBS", AreaListOf(16383)); }, 9,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): holds more than 16382 areas (status 9)"},
      {"an area list that gains an area between its readings", [](MemoryHost&) {}, 9,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): changed between its counting and its loading "
       "(status 9)",
       std::nullopt, Fault::kNone, AreaListOf(2)},
      // Found once the list is closed again.
      {"an area list that loses an area between its readings", [](MemoryHost&) {}, 9,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): changed between its counting and its loading "
       "(status 9)",
       std::nullopt, Fault::kNone, AreaListOf(0)},
      {"an area number beside its type mark",
       [](MemoryHost& host) {
         host.AddFile("C:\\BBS.CTL", "MESSAGE AREAS\r\nAREA 12.5%\r\nEND MESSAGE SECTION\r\n");
       },
       13,
       "tagmix: C:\\BBS.CTL (/C/BBS.CTL): line 2: the area number does not fit its type mark "
       "(status 13)"},
      {"no memory for the text of a line", [](MemoryHost& host) { host.SetTextMemoryLimit(20); },
       14, "tagmix: C:\\BBS.CTL (/C/BBS.CTL): line 1: reading: Out of string space (status 14)"},
      {"an empty control file", [](MemoryHost& host) { host.AddFile("C:\\BBS.CTL", ""); }, 62,
       "tagmix: C:\\BBS.CTL (/C/BBS.CTL): ends before its END MESSAGE SECTION line (status 62)"},
      {"a control file without its closing line",
       [](MemoryHost& host) {
         host.AddFile("C:\\BBS.CTL", "; board\r\nMESSAGE AREAS\r\nAREA 1\r\n");
       },
       62,
       "tagmix: C:\\BBS.CTL (/C/BBS.CTL): line 3: ends before its END MESSAGE SECTION line "
       "(status 62)"},
      {"an empty area list", [](MemoryHost& host) { host.AddFile("C:\\AREAS.BBS", ""); }, 62,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): is empty (status 62)"},
      // A device has no full path: it goes by its name.
      {"an empty device as the area list", [](MemoryHost& host) { host.SetCommandTail("-aCONS:"); },
       62, "tagmix: CONS:: is empty (status 62)"},
      {"a missing control file", [](MemoryHost& host) { host.SetCommandTail("-bNONE.CTL"); }, 53,
       "tagmix: C:\\NONE.CTL (/C/NONE.CTL): opening for reading: No such file or directory "
       "(status 53)"},
      {"the control file as the output",
       [](MemoryHost& host) {
         // The control file bears the name of the output. It has to exist with sound contents, or
         // the run would end with a missing file before it came to open the same path for writing.
         host.AddFile("C:\\$BBS$.CTL", kControlFile);
         host.SetCommandTail("-b$BBS$.CTL");
       },
       55,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): opening for writing: File already open (status 55)"},
      {"a full disk", [](MemoryHost& host) { host.SetCapacity('C', 0); }, 61,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): writing: Disk full (status 61)"},
      {"a name the rules refuse, its escape shown as a mark",
       [](MemoryHost& host) { host.SetCommandTail("-aA\x1b[31M.BBS"); }, 64,
       "tagmix: A?[31M.BBS: opening for reading: Bad file name (status 64)"},
      {"a drive the system does not have",
       [](MemoryHost& host) { host.SetCommandTail("-aQ:AREAS.BBS"); }, 68,
       "tagmix: Q:AREAS.BBS: opening for reading: Device unavailable (status 68)"},
      {"a control file another program holds",
       [](MemoryHost& host) { host.HoldFile("C:\\BBS.CTL", Fault::kSharingViolation); }, 70,
       "tagmix: C:\\BBS.CTL (/C/BBS.CTL): opening for reading: Device or resource busy (status "
       "70)"},
      {"a lock in the way of the output", [](MemoryHost&) {}, 70,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): locking: Permission denied (status 70)",
       HostOp::kCreateNewFile, Fault(Fault::kLockViolation, 0, Fault::Step::kLocking)},
      {"a drive not ready", [](MemoryHost& host) { host.SetDriveFault('C', Fault::kNotReady); }, 71,
       "tagmix: C:\\AREAS.BBS (/C/AREAS.BBS): opening for reading: No medium found (status 71)"},
      {"a drive whose directory is missing",
       [](MemoryHost& host) {
         // Drive D exists but stands for a directory that does not, which counts as a drive not
         // ready, status 71. A missing directory named within a path on a good drive is status 76,
         // as a later row shows.
         host.MapDrive('D', "C:\\NODIR");
         host.SetCommandTail("-aD:\\AREAS.BBS");
       },
       71,
       "tagmix: D:\\AREAS.BBS (/C/NODIR/AREAS.BBS): opening for reading: No medium found (status "
       "71)"},
      {"a read-only output",
       [](MemoryHost& host) {
         // The file must be there before it can be marked read-only; the run then fails on
         // replacing an existing output, not on creating a new one.
         host.AddFile("C:\\$BBS$.CTL", "old");
         host.SetReadOnly("C:\\$BBS$.CTL");
       },
       75,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): opening for writing: Permission denied (status 75)"},
      {"a directory that is not there",
       [](MemoryHost& host) { host.SetCommandTail("-aNODIR\\AREAS.BBS"); }, 76,
       "tagmix: C:\\NODIR\\AREAS.BBS (/C/NODIR/AREAS.BBS): opening for reading: No such file or "
       "directory (status 76)"},
      {"a failure while the run ends, after one before it",
       [](MemoryHost& host) {
         // Two failures in one run. The control file lacks its closing line, which alone would
         // give status 62. It is 23 bytes long and the area list 35, so a capacity of 35 + 24
         // leaves one byte free, and writing out the output while the run ends fails as well. The
         // line tells that later failure, status 61.
         host.AddFile("C:\\BBS.CTL", "MESSAGE AREAS\r\nAREA 1\r\n");
         host.SetCapacity('C', kAreaList.size() + 24);
       },
       61, "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): writing: Disk full (status 61)"},
      {"the final flush", [](MemoryHost&) {}, 57,
       "tagmix: C:\\$BBS$.CTL (/C/$BBS$.CTL): the final flush: Device I/O error (status 57)",
       HostOp::kFlush, Fault::kHardwareError},
  };
  // The order matters: the working files and command line go in first, then the row's changes,
  // which may replace any of them, and only then is the disk wrapped and run.
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost disk;
    disk.AddFile("C:\\AREAS.BBS", kAreaList);
    disk.AddFile("C:\\BBS.CTL", kControlFile);
    disk.SetCommandTail("-aAREAS.BBS -bBBS.CTL");
    c.setUp(disk);
    FaultInjectingHost host(disk);
    // The count of 1 picks the first operation of that kind in the run, which the expected lines
    // show to be the one on the output file.
    if (c.faultOp) host.FailOn(*c.faultOp, 1, c.fault);
    // The list is opened once to count its areas and once more to load them. The path and
    // operation are tested before the increment, so other opens leave the count alone, and it
    // equals 2 just once, so the list is rewritten a single time.
    int areaListOpens = 0;
    host.WatchCalls([&](const HostCall& call) {
      if (c.rewrittenAreaList && call.op == HostOp::kOpenForReading &&
          call.path == "C:\\AREAS.BBS" && ++areaListOpens == 2) {
        // Written to the disk itself and not through the wrapping host, as another program would
        // do it, so this change is no call of the run.
        disk.AddFile(call.path, *c.rewrittenAreaList);
      }
    });
    EXPECT_EQ(c.status, RunTagmix(host));
    EXPECT_EQ(c.line.empty() ? "" : ConsoleLines({c.line}), disk.standardError());
  }
}

// The part of the command line at fault, as typed, by the display's rules;
// control bytes, which show as nothing a sysop could read, by their codes.
TEST(FailureLineTest, TheUsageLineNamesThePartAtFault) {
  // 71 bytes, more than the message shows. The first 64 are kept, the hyphen and 63 of the 70 x's,
  // and "..." marks the cut.
  const std::string kLongWord = "-" + std::string(70, 'x');
  struct Case {
    const char* name;
    std::string tail;
    bool takesUtf8;
    std::string at;
  };
  // Control bytes are told by their decimal codes, so 1A in hexadecimal reads 26, and the blanks
  // and tabs among them are passed over. At most eight codes are shown: nine bytes of 1 give eight
  // and then "...". A display that takes UTF-8 gets byte 8E as the two bytes of its glyph.
  const Case kCases[] = {
      {"a name with no option, in the case typed", "  -aAREAS.BBS fido.bbs", false,
       "at \"fido.bbs\""},
      {"an escape shown as a mark", "-x\x1b[31m", false, "at \"-x?[31m\""},
      {"a byte of the upper half as its glyph", "-\x8e", true, "at \"-\xc3\x84\""},
      {"a long word cut", kLongWord, false, "at \"" + kLongWord.substr(0, 64) + "...\""},
      {"one control byte", "-aX \x1a", false, "at control byte 26"},
      {"control bytes among blanks and tabs", "-aX \x01 \x02\t\x1a", false,
       "at control bytes 1 2 26"},
      {"more control bytes than are shown", "-aX " + std::string(9, '\x01'), false,
       "at control bytes 1 1 1 1 1 1 1 1 ..."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.SetCommandTail(c.tail);
    host.SetDisplayTakesUtf8(c.takesUtf8);
    // No file is set up, since a malformed command line ends the run before one is opened.
    EXPECT_EQ(2, RunTagmix(host));
    EXPECT_EQ(ConsoleLines({"tagmix: error on the command line " + c.at +
                            "; usage: TAGMIX -aAREAS.BBS -bBBS.CTL (status 2)"}),
              host.standardError());
  }
}

// Memory may have run out for good: the line is put together without any,
// for a trapped failure and for the command line alike.
TEST(FailureLineTest, TheLineTakesNoMemory) {
  MemoryHost disk;
  disk.SetDisplayTakesUtf8(true);
  AllocationSweepHost host(disk, disk, /*filesAreProgram=*/false);
  TextIo io(host);
  // The note is filled in before allocations are made to fail, because only the writing of the
  // line is held to taking no memory.
  io.files.failure().KeepSourceFile("C:\\FD\\AREAS.BBS", "/srv/fd/AREAS.BBS");
  io.files.failure().SetFile("C:\\BBS\\$BBS$.CTL", "/srv/bbs/$BBS$.CTL");
  io.files.failure().SetStep(FileStep::kFinalFlush, 0);
  io.files.failure().SetSourceLine(3);
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string line;
  };
  const Case kCases[] = {
      {"a trapped failure", [&] { WriteFailureLine(61, io.files.failure(), host); },
       "tagmix: C:\\BBS\\$BBS$.CTL (/srv/bbs/$BBS$.CTL): the final flush: Disk full, from line 3 "
       "of C:\\FD\\AREAS.BBS (/srv/fd/AREAS.BBS) (status 61)"},
      {"the command line", [&] { WriteUsageLine("-\x8e", host); },
       "tagmix: error on the command line at \"-\xc3\x84\"; usage: TAGMIX -aAREAS.BBS -bBBS.CTL "
       "(status 2)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both cases write to the same disk's standard error, so each compares only what was added
    // after this point.
    const std::size_t before = disk.standardError().size();
    // Starting with the first and going on from there, each allocation fails, as when memory is
    // gone for good.
    AllocationFault everyOne;
    everyOne.nth = 1;
    everyOne.fromThenOn = true;
    std::size_t counted = 0;
    {
      // The faults last only as long as this block. The count is copied out before it ends, and
      // the checks stand after it because they build strings and need memory themselves.
      AllocationFaults faults(everyOne);
      c.write();
      counted = faults.counted();
    }
    EXPECT_EQ(0u, counted);
    EXPECT_EQ(ConsoleLines({c.line}), disk.standardError().substr(before));
  }
}

}  // namespace
}  // namespace tagmix::test
