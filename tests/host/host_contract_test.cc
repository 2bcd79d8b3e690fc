// The promises every host keeps, written once. Each host's own tests run
// them over a scratch directory of that host (memory_host_test.cc,
// posix_host_test.cc, windows_host_test.cc); what one host alone does (locks,
// FIFOs, sharing modes, the drive map) stays in those files.

#include "support/host_contract.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tagmix::test {
namespace {

// FaultName is compared rather than the fault, so that a mismatch reads.
std::string NameOf(Fault fault) { return std::string(FaultName(fault)); }

TEST_P(HostContractTest, ReadsAFileWholeAndThenItsEnd) {
  scratch_->PutFile("\\AREAS.BBS", "origin\r\nAREA ONE\r\n");
  OpenResult opened = host_->OpenForReading(Path("\\AREAS.BBS"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(opened.fault));
  EXPECT_NE(kNoHandle, opened.handle);
  EXPECT_FALSE(host_->IsCharacterDevice(opened.handle));
  // Raw mode asked of a plain file succeeds and changes nothing: the CR LF pairs come back whole
  // in the read that follows.
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->SetRawMode(opened.handle)));
  EXPECT_EQ("origin\r\nAREA ONE\r\n", ReadAll(opened.handle));
  char byte = 0;
  // The end of a file is a count of 0 without a fault. A caller tells the end from a failure by
  // the fault, not by the count.
  TransferResult after = host_->Read(opened.handle, &byte, 1);
  EXPECT_EQ(0u, after.count);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(after.fault));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(opened.handle)));
}

// The names are stored in mixed case and asked for in all capitals and in all small letters, so
// both the directory and the file must be matched without their case, even on a disk that tells
// the two apart.
TEST_P(HostContractTest, FindsNamesWithoutRegardToCase) {
  scratch_->PutDirectory("\\Sub");
  scratch_->PutFile("\\Sub\\Areas.Bbs", "areas");
  EXPECT_EQ("areas", ReadByHost("\\SUB\\AREAS.BBS"));
  EXPECT_EQ("areas", ReadByHost("\\sub\\areas.bbs"));
}

// The fault says which part of the path was wrong. A missing last name gives kFileNotFound, a
// missing drive or directory before it kPathNotFound, and a directory where a file is wanted
// kAccessDenied. A plain file in the place of a directory counts as a missing directory.
TEST_P(HostContractTest, RefusesByMeaningAndLeavesNothingBehind) {
  scratch_->PutDirectory("\\SUB");
  scratch_->PutFile("\\PLAIN.TXT", "plain");
  // The scratch names the letter, because which drives are absent differs from host to host.
  const std::string otherDrive = std::string(1, scratch_->MissingDrive()) + ":\\PLAIN.TXT";
  enum class Call { kRead, kWrite, kCreate };
  struct Case {
    const char* name;
    Call call;
    std::string path;
    Fault want;
  };
  const Case kCases[] = {
      {"missing file", Call::kRead, Path("\\NOFILE.TXT"), Fault::kFileNotFound},
      {"missing directory", Call::kRead, Path("\\NODIR\\FILE.TXT"), Fault::kPathNotFound},
      {"file used as a directory", Call::kRead, Path("\\PLAIN.TXT\\X"), Fault::kPathNotFound},
      {"directory read as a file", Call::kRead, Path("\\SUB"), Fault::kAccessDenied},
      {"drive the host lacks", Call::kRead, otherDrive, Fault::kPathNotFound},
      {"missing file for writing", Call::kWrite, Path("\\NEW.CTL"), Fault::kFileNotFound},
      {"missing directory for writing", Call::kWrite, Path("\\NODIR\\NEW.CTL"),
       Fault::kPathNotFound},
      {"directory written as a file", Call::kWrite, Path("\\SUB"), Fault::kAccessDenied},
      {"drive the host lacks for writing", Call::kWrite, otherDrive, Fault::kPathNotFound},
      {"create in a missing directory", Call::kCreate, Path("\\NODIR\\NEW.CTL"),
       Fault::kPathNotFound},
      // The entry in the way is found whatever its case, and kept.
      {"create over a directory", Call::kCreate, Path("\\sub"), Fault::kAccessDenied},
      {"create on a drive the host lacks", Call::kCreate, otherDrive, Fault::kPathNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenResult result = c.call == Call::kRead    ? host_->OpenForReading(c.path)
                        : c.call == Call::kWrite ? host_->OpenForWriting(c.path)
                                                 : host_->CreateNewFile(c.path);
    EXPECT_EQ(NameOf(c.want), NameOf(result.fault));
    // A refused open hands out no handle, so the caller has nothing to close.
    EXPECT_EQ(kNoHandle, result.handle);
  }
  // Opening for writing must not create the file it misses, and creating must not make the
  // directories that lead to it. SUB yields no contents because it is still a directory.
  EXPECT_EQ(std::nullopt, scratch_->Contents("\\NEW.CTL"));
  EXPECT_EQ(std::nullopt, scratch_->Contents("\\NODIR\\NEW.CTL"));
  EXPECT_EQ(std::nullopt, scratch_->Contents("\\SUB"));
  EXPECT_EQ("plain", scratch_->Contents("\\PLAIN.TXT"));
}

TEST_P(HostContractTest, OpenForWritingKeepsTheBytesUntilTruncate) {
  scratch_->PutFile("\\OUT.CTL", "0123456789");
  OpenResult opened = host_->OpenForWriting(Path("\\OUT.CTL"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(opened.fault));
  EXPECT_FALSE(host_->IsCharacterDevice(opened.handle));
  // Opening alone cuts nothing. A caller that wants the old bytes gone has to call Truncate
  // itself.
  EXPECT_EQ("0123456789", scratch_->Contents("\\OUT.CTL"));
  TransferResult first = host_->Write(opened.handle, "ab", 2);
  EXPECT_EQ(2u, first.count);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(first.fault));
  // Two bytes replace the first two of ten and the other eight stay. The handle is still open
  // here, so a write must reach the file without waiting for Close.
  EXPECT_EQ("ab23456789", scratch_->Contents("\\OUT.CTL"));
  // The write left the position at 2. Were Truncate to cut the file and keep that position, the
  // three bytes written next would start there and make a file of 5 bytes.
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Truncate(opened.handle)));
  EXPECT_EQ("", scratch_->Contents("\\OUT.CTL"));
  // The next write goes to the start again, leaving no hole.
  EXPECT_EQ(3u, host_->Write(opened.handle, "xyz", 3).count);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(opened.handle)));
  EXPECT_EQ("xyz", scratch_->Contents("\\OUT.CTL"));
}

TEST_P(HostContractTest, CreateNewFileMakesTheNameAsGiven) {
  scratch_->PutFile("\\BBS.CTL", "control");
  OpenResult created = host_->CreateNewFile(Path("\\$BBS$.CTL"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(created.fault));
  EXPECT_FALSE(host_->IsCharacterDevice(created.handle));
  // The file is there, empty, as soon as the call returns, before anything is written or flushed.
  EXPECT_EQ("", scratch_->Contents("\\$BBS$.CTL"));
  TransferResult written = host_->Write(created.handle, "AREA\r\n", 6);
  EXPECT_EQ(6u, written.count);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(written.fault));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Flush(created.handle)));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(created.handle)));
  EXPECT_EQ("AREA\r\n", scratch_->Contents("\\$BBS$.CTL"));
  // The new file stands beside the control file under its own name, and the dollar signs are kept
  // as ordinary characters.
  EXPECT_EQ("control", scratch_->Contents("\\BBS.CTL"));
}

// The dry run writes to a device, which has no disk to put the bytes on.
TEST_P(HostContractTest, ADeviceHasNothingToFlush) {
  OpenResult device = host_->OpenEmptyInput();
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(device.fault));
  // On POSIX systems fsync can fail with EINVAL on a descriptor that does not support
  // synchronizing. Such an answer must not come out of Flush as a fault.
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Flush(device.handle)));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(device.handle)));
}

// Another run created the file between this run's two opens: it is opened as
// the existing file it now is, and cut off.
TEST_P(HostContractTest, CreateNewFileOpensAndCutsAFileThatAppearedSince) {
  // The first of the two opens: it finds no file, which is what leads a caller on to
  // CreateNewFile.
  EXPECT_EQ(NameOf(Fault::kFileNotFound), NameOf(host_->OpenForWriting(Path("\\$BBS$.CTL")).fault));
  scratch_->PutFile("\\$BBS$.CTL", "the other run's output");
  // An exclusive create would fail here because the name is taken. The contract wants success and
  // an empty file, so that none of the longer old text is left behind the four new bytes.
  OpenResult created = host_->CreateNewFile(Path("\\$BBS$.CTL"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(created.fault));
  EXPECT_EQ("", scratch_->Contents("\\$BBS$.CTL"));
  EXPECT_EQ(4u, host_->Write(created.handle, "mine", 4).count);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(created.handle)));
  EXPECT_EQ("mine", scratch_->Contents("\\$BBS$.CTL"));
}

// Read-only binds even where the system would let the write through (root).
TEST_P(HostContractTest, ReadOnlyFileIsNeitherOpenedForWritingNorCreatedOver) {
  scratch_->PutFile("\\$BBS$.CTL", "old content");
  scratch_->MakeReadOnly("\\$BBS$.CTL");
  EXPECT_EQ(NameOf(Fault::kAccessDenied), NameOf(host_->OpenForWriting(Path("\\$BBS$.CTL")).fault));
  // The small letters must lead to the same read-only file. On a disk that tells case apart, a
  // create that took the name literally would make a second file beside it.
  EXPECT_EQ(NameOf(Fault::kAccessDenied), NameOf(host_->CreateNewFile(Path("\\$bbs$.ctl")).fault));
  EXPECT_EQ("old content", scratch_->Contents("\\$BBS$.CTL"));
  EXPECT_EQ("old content", ReadByHost("\\$BBS$.CTL"));
}

TEST_P(HostContractTest, AClosedHandleMovesNothing) {
  scratch_->PutFile("\\OUT.CTL", "bytes");
  OpenResult opened = host_->OpenForWriting(Path("\\OUT.CTL"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(opened.fault));
  // No open through the host follows this close, so the old handle cannot come to stand for
  // another file while the calls below use it.
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(opened.handle)));
  char buffer[4];
  TransferResult read = host_->Read(opened.handle, buffer, sizeof buffer);
  EXPECT_EQ(0u, read.count);
  // Any fault will do: the contract fixes that a closed handle is refused, not with which fault.
  EXPECT_NE(NameOf(Fault::kNone), NameOf(read.fault));
  TransferResult written = host_->Write(opened.handle, "new", 3);
  EXPECT_EQ(0u, written.count);
  EXPECT_NE(NameOf(Fault::kNone), NameOf(written.fault));
  EXPECT_NE(NameOf(Fault::kNone), NameOf(host_->Truncate(opened.handle)));
  EXPECT_NE(NameOf(Fault::kNone), NameOf(host_->Flush(opened.handle)));
  EXPECT_FALSE(host_->IsCharacterDevice(opened.handle));
  EXPECT_EQ(std::nullopt, host_->IdentifyHandle(opened.handle));
  // Neither the write of three bytes nor the truncate got through to the file.
  EXPECT_EQ("bytes", scratch_->Contents("\\OUT.CTL"));
}

// A file is the same file under another name (a link) and another spelling
// of its name; its bytes do not make it the same.
TEST_P(HostContractTest, IdentityNamesOneFileWhateverPathLeadsToIt) {
  scratch_->PutFile("\\BBS.CTL", "control");
  // Same bytes as BBS.CTL on purpose, so that an identity derived from the contents would fail
  // below.
  scratch_->PutFile("\\OTHER.CTL", "control");
  scratch_->PutLink("\\LINK.CTL", "\\BBS.CTL");
  std::optional<FileIdentity> original = host_->IdentifyPath(Path("\\BBS.CTL"));
  // Without this check two empty results would compare equal, and the comparisons below would pass
  // with no identity found at all.
  ASSERT_TRUE(original.has_value());
  EXPECT_EQ(original, host_->IdentifyPath(Path("\\LINK.CTL")));
  EXPECT_EQ(original, host_->IdentifyPath(Path("\\bbs.ctl")));
  EXPECT_NE(original, host_->IdentifyPath(Path("\\OTHER.CTL")));
  EXPECT_EQ(std::nullopt, host_->IdentifyPath(Path("\\NONE.CTL")));
  EXPECT_EQ(std::nullopt,
            host_->IdentifyPath(std::string(1, scratch_->MissingDrive()) + ":\\BBS.CTL"));
  OpenResult opened = host_->OpenForReading(Path("\\LINK.CTL"));
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(opened.fault));
  // A handle and a path give the same identity, even when the handle was opened through the link
  // and the path names the file itself.
  EXPECT_EQ(original, host_->IdentifyHandle(opened.handle));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(opened.handle)));
}

// The current drive has a current directory, which is a directory: read as a
// file, it is refused as one. A letter with no drive has none.
TEST_P(HostContractTest, TheCurrentDriveHasACurrentDirectory) {
  char drive = host_->CurrentDrive();
  EXPECT_TRUE(drive >= 'A' && drive <= 'Z') << drive;
  std::optional<std::string> directory = host_->CurrentDirectory(drive);
  // The two assertions guard the lines after them: the optional is dereferenced next, and front()
  // needs a string that is not empty.
  ASSERT_TRUE(directory.has_value());
  ASSERT_FALSE(directory->empty());
  EXPECT_EQ('\\', directory->front());
  // The directory starts with a backslash and carries no drive, so letter and colon go before it:
  // C and \MAIL make C:\MAIL. Being refused with kAccessDenied, not kPathNotFound, shows that the
  // directory exists.
  EXPECT_EQ(NameOf(Fault::kAccessDenied),
            NameOf(host_->OpenForReading(std::string(1, drive) + ":" + *directory).fault));
  EXPECT_EQ(std::nullopt, host_->CurrentDirectory(scratch_->MissingDrive()));
}

TEST_P(HostContractTest, TheEmptyInputIsADeviceThatEndsAtOnce) {
  OpenResult opened = host_->OpenEmptyInput();
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(opened.fault));
  EXPECT_TRUE(host_->IsCharacterDevice(opened.handle));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->SetRawMode(opened.handle)));
  char buffer[4];
  // Read twice, because the end has to last: a second read must not wait for input or report a
  // fault.
  for (int read = 0; read < 2; ++read) {
    TransferResult got = host_->Read(opened.handle, buffer, sizeof buffer);
    EXPECT_EQ(0u, got.count);
    EXPECT_EQ(NameOf(Fault::kNone), NameOf(got.fault));
  }
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(opened.handle)));
}

// Closing the handle standard input was opened under leaves standard input
// itself open: it opens again.
TEST_P(HostContractTest, StandardInputOpensUnderAHandleOfItsOwn) {
  OpenResult first = host_->OpenStandardInput();
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(first.fault));
  OpenResult second = host_->OpenStandardInput();
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(second.fault));
  // Both are open at once, so a host that gave out one shared handle for standard input would fail
  // here.
  EXPECT_NE(first.handle, second.handle);
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(first.handle)));
  // Closing the first handle must not have closed the second along with it.
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(second.handle)));
  OpenResult again = host_->OpenStandardInput();
  ASSERT_EQ(NameOf(Fault::kNone), NameOf(again.fault));
  EXPECT_EQ(NameOf(Fault::kNone), NameOf(host_->Close(again.handle)));
}

}  // namespace
}  // namespace tagmix::test
