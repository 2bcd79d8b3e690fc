#include "host/posix_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "posix/support/held_lock.h"
#include "posix/support/pseudo_terminal.h"
#include "support/child_process.h"
#include "support/host_contract.h"
#include "support/real_files_scratch.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {
namespace {

namespace fs = std::filesystem;

// The full DOS path of a host path: drive C: and the components "\" separated.
std::string DosPath(const fs::path& hostPath) {
  // "/tmp/x/a.txt" becomes "C:\tmp\x\a.txt". The host path must be absolute: a relative one would
  // give "C:a.txt", a form the host refuses.
  std::string path = "C:" + hostPath.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Bytes that show where in a written block a cut fell.
std::string NumberedBytes(std::size_t size) {
  // The letters repeat every 23 bytes, a prime, so a shift by a power of two changes them. Byte
  // 1000 is 'l', as 1000 % 23 is 11.
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 23);
  return bytes;
}

// Runs each test of the shared contract on this host.
INSTANTIATE_TEST_SUITE_P(PosixHost, HostContractTest,
                         ::testing::Values(HostUnderContract{
                             "PosixHost", []() -> std::unique_ptr<HostScratch> {
                               // The suite gets a function rather than an object, so the host and
                               // its scratch files are made when a test asks for them. The map is
                               // empty, which leaves the host its own C: over the whole file tree.
                               return std::make_unique<RealFilesScratch>(
                                   std::make_unique<PosixHost>(0, nullptr,
                                                               std::vector<DriveVariable>{}),
                                   DosPath, 'D');
                             }}));

// One host without arguments or drive map, and a temporary directory that it sees under C:.
class PosixHostTest : public ::testing::Test {
 protected:
  void SetUp() override { savedDirectory_ = fs::current_path(); }
  void TearDown() override { fs::current_path(savedDirectory_); }

  // A DOS path in the temp directory: `tail` begins with "\" or "/".
  std::string InDir(std::string_view tail) const { return DosPath(dir_) + std::string(tail); }

  // Reads up to the end in pieces of seven bytes, so that longer files also show that the position
  // moves on: "lower areas" comes as 7 bytes, then 4, then 0 for the end. A fault ends the loop
  // too, or a failing handle would keep it running.
  std::string ReadAll(Handle handle) {
    std::string bytes;
    char buffer[7];
    for (;;) {
      TransferResult got = host_.Read(handle, buffer, sizeof buffer);
      EXPECT_EQ(Fault::kNone, got.fault);
      if (got.count == 0 || got.fault != Fault::kNone) return bytes;
      bytes.append(buffer, got.count);
    }
  }

  // A failed open is reported here and returns a text that no file holds, so the caller's
  // comparison fails as well instead of reading from a bad handle.
  std::string ReadByHost(const std::string& fullPath) {
    OpenResult opened = host_.OpenForReading(fullPath);
    EXPECT_EQ(Fault::kNone, opened.fault) << FaultName(opened.fault);
    if (!opened.ok()) return "<not opened>";
    std::string bytes = ReadAll(opened.handle);
    EXPECT_EQ(Fault::kNone, host_.Close(opened.handle));
    return bytes;
  }

  fs::path savedDirectory_;
  ScopedTempDir temp_;
  // Canonical, so that the DOS paths built from it name no link.
  fs::path dir_ = fs::canonical(temp_.path());
  // Built before SetUp and before a test changes the working directory; some tests rely on that.
  PosixHost host_{0, nullptr, {}};
};

// Needs a file system that keeps letter case apart, since "BBS.CTL" and "bbs.ctl" must be two
// files. "MIXED.CTL" matches neither spelling exactly, and "Mixed.Ctl" comes first because 'M'
// (0x4D) sorts before 'm' (0x6D).
TEST_F(PosixHostTest, MatchesComponentsWithoutRegardToCase) {
  fs::create_directory(dir_ / "Sub");
  WriteWholeFile(dir_ / "areas.bbs", "lower areas");
  WriteWholeFile(dir_ / "BBS.CTL", "capital ctl");
  WriteWholeFile(dir_ / "bbs.ctl", "lower ctl");
  WriteWholeFile(dir_ / "mIXED.CTL", "second in byte order");
  WriteWholeFile(dir_ / "Mixed.Ctl", "first in byte order");
  WriteWholeFile(dir_ / "Sub" / "Inner.txt", "inner");
  // Every component from the root down is put in capitals, so the directories above the temporary
  // one have to be matched by case too.
  std::string capitalDir = InDir("");
  for (char& c : capitalDir) c = AsciiCapital(c);
  struct Case {
    const char* name;
    std::string path;
    const char* want;
  };
  const Case kCases[] = {
      {"capitals find a lower-case file", InDir("\\AREAS.BBS"), "lower areas"},
      {"the exact spelling wins", InDir("\\BBS.CTL"), "capital ctl"},
      {"the exact lower-case spelling wins", InDir("\\bbs.ctl"), "lower ctl"},
      {"else the first match in byte order", InDir("\\MIXED.CTL"), "first in byte order"},
      {"a directory component too", InDir("\\SUB\\INNER.TXT"), "inner"},
      {"slashes separate as well", InDir("/sub/INNER.txt"), "inner"},
      {"the whole path in capitals", capitalDir + "\\SUB\\INNER.TXT", "inner"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ReadByHost(c.path));
  }
}

// Paths the name rules never build, refused without touching anything.
TEST_F(PosixHostTest, RefusesTheRootAndRelativePaths) {
  // The file exists in the working directory, so "C:PLAIN.TXT" would open if the host resolved it
  // from there: the refusal comes from the form of the path, not from a missing file.
  WriteWholeFile(dir_ / "plain.txt", "plain");
  fs::current_path(dir_);
  EXPECT_EQ(Fault::kAccessDenied, host_.OpenForReading("C:\\").fault);
  EXPECT_EQ(Fault::kPathNotFound, host_.OpenForReading("C:PLAIN.TXT").fault);
  EXPECT_EQ(Fault::kPathNotFound, host_.CreateNewFile("C:NEW.TXT").fault);
  EXPECT_FALSE(fs::exists(dir_ / "NEW.TXT"));
}

// A device that is no terminal never ends (/dev/zero) or means nothing as an
// input; only the DOS device names read such a device.
TEST_F(PosixHostTest, ADeviceThatIsNoTerminalIsReadOnlyByItsDeviceName) {
  // Given in capitals, so the names are first matched to the real devices and then refused.
  for (const char* name : {"C:\\DEV\\NULL", "C:\\DEV\\ZERO", "C:\\DEV\\URANDOM"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Fault::kAccessDenied, host_.OpenForReading(name).fault);
  }
  // The same null device that was refused by path above opens here. Raw mode must succeed on it
  // although it is no terminal, so that a caller need not ask first.
  OpenResult input = host_.OpenEmptyInput();
  ASSERT_EQ(Fault::kNone, input.fault);
  EXPECT_TRUE(host_.IsCharacterDevice(input.handle));
  EXPECT_EQ(Fault::kNone, host_.SetRawMode(input.handle));
  EXPECT_EQ("", ReadAll(input.handle));
  EXPECT_EQ(Fault::kNone, host_.Close(input.handle));

  // Only reading is refused: a device may be opened by its path for output.
  OpenResult output = host_.OpenForWriting("C:\\dev\\null");
  ASSERT_EQ(Fault::kNone, output.fault);
  EXPECT_EQ(Fault::kNone, host_.Truncate(output.handle));  // nothing to cut
  TransferResult written = host_.Write(output.handle, "abc", 3);
  EXPECT_EQ(3u, written.count);
  EXPECT_EQ(Fault::kNone, written.fault);
  EXPECT_EQ(Fault::kNone, host_.Close(output.handle));
}

TEST_F(PosixHostTest, StandardInputIsTheProcesssOwnAndTheEmptyInputTheNullDevice) {
  // The handle is a new one for the same open input, so closing it leaves the process's handle 0
  // usable.
  OpenResult standardInput = host_.OpenStandardInput();
  ASSERT_EQ(Fault::kNone, standardInput.fault);
  const Handle kStandardInput = 0;
  EXPECT_NE(kStandardInput, standardInput.handle);
  // Different numbers but the same identity: identity goes by the file behind a handle.
  EXPECT_EQ(host_.IdentifyHandle(kStandardInput), host_.IdentifyHandle(standardInput.handle));
  EXPECT_EQ(Fault::kNone, host_.Close(standardInput.handle));

  OpenResult empty = host_.OpenEmptyInput();
  ASSERT_EQ(Fault::kNone, empty.fault);
  EXPECT_EQ(host_.IdentifyPath("C:\\DEV\\NULL"), host_.IdentifyHandle(empty.handle));
  EXPECT_EQ(Fault::kNone, host_.Close(empty.handle));
}

// A terminal is an input, and the raw mode a run puts it into comes back at
// the close, and when the host goes with the terminal still open (the end of
// the run after a failure).
TEST_F(PosixHostTest, ATerminalGetsItsModeBackAtCloseAndWhenTheHostGoes) {
  PseudoTerminal terminal;
  OpenResult input = host_.OpenForReading(DosPath(terminal.name()));
  ASSERT_EQ(Fault::kNone, input.fault);
  EXPECT_EQ(Fault::kNone, host_.SetRawMode(input.handle));
  EXPECT_FALSE(terminal.EditsAndEchoes());
  EXPECT_EQ(Fault::kNone, host_.Close(input.handle));
  EXPECT_TRUE(terminal.EditsAndEchoes());

  Handle kept = kNoHandle;
  {
    PosixHost host(0, nullptr, {});
    OpenResult again = host.OpenForReading(DosPath(terminal.name()));
    ASSERT_EQ(Fault::kNone, again.fault);
    EXPECT_EQ(Fault::kNone, host.SetRawMode(again.handle));
    EXPECT_FALSE(terminal.EditsAndEchoes());
    kept = again.handle;
  }
  EXPECT_TRUE(terminal.EditsAndEchoes());
  ::close(kept);
}

TEST_F(PosixHostTest, FileWithoutReadPermissionIsRefused) {
  fs::path secret = dir_ / "secret.txt";
  WriteWholeFile(secret, "secret");
  fs::permissions(secret, fs::perms::none);
  // Tries the open itself rather than asking for the user's id, since what matters is whether the
  // permission bits bind this process.
  if (std::ifstream(secret).is_open()) {
    GTEST_SKIP() << "permission bits do not bind this user (root): nothing is refused";
  }
  EXPECT_EQ(Fault::kAccessDenied, host_.OpenForReading(InDir("\\SECRET.TXT")).fault);
}

// The mode 0640 must survive, so the file is reused in place rather than replaced. The old ten
// bytes must go as well: without the cut the result would be "xyz3456789".
TEST_F(PosixHostTest, OpenForWritingKeepsTheFilesMode) {
  fs::path path = dir_ / "out.ctl";
  WriteWholeFile(path, "0123456789");
  const fs::perms kMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(path, kMode);
  OpenResult opened = host_.OpenForWriting(InDir("\\OUT.CTL"));
  ASSERT_EQ(Fault::kNone, opened.fault);
  EXPECT_EQ(Fault::kNone, host_.Truncate(opened.handle));
  EXPECT_EQ(3u, host_.Write(opened.handle, "xyz", 3).count);
  EXPECT_EQ(Fault::kNone, host_.Close(opened.handle));
  EXPECT_EQ("xyz", ReadWholeFile(path));
  EXPECT_EQ(kMode, fs::status(path).permissions());
}

// Another run created the file between this run's two opens: it is opened as
// the existing file it now is, so it meets that run's lock.
TEST_F(PosixHostTest, CreateNewFileMeetsTheLockOfARunThatCreatedTheFileSince) {
  fs::path path = dir_ / "$BBS$.CTL";
  WriteWholeFile(path, "the other run's output");
  {
    // The lock is held by a child process, because classic locks of one process never conflict
    // with each other. It is in force once the constructor returns, and gone at the end of this
    // block.
    HeldLock otherRun(path.string(), HeldLock::Kind::kWrite);
    EXPECT_EQ(Fault::kLockViolation, host_.CreateNewFile(InDir("\\$BBS$.CTL")).fault);
    // A refused create must leave the contents alone: the lock has to be met before anything is
    // cut.
    EXPECT_EQ("the other run's output", ReadWholeFile(path));
  }
  // With the lock gone the same call succeeds and empties the existing file.
  OpenResult opened = host_.CreateNewFile(InDir("\\$BBS$.CTL"));
  ASSERT_EQ(Fault::kNone, opened.fault);
  EXPECT_EQ("", ReadWholeFile(path));
  EXPECT_EQ(Fault::kNone, host_.Close(opened.handle));
}

// The new file's mode is 0666 less the umask: never executable.
TEST_F(PosixHostTest, CreateNewFileGivesTheModeOfAPlainFile) {
  OpenResult created = host_.CreateNewFile(InDir("\\$BBS$.CTL"));
  ASSERT_EQ(Fault::kNone, created.fault);
  EXPECT_EQ(Fault::kNone, host_.Close(created.handle));
  fs::perms mode = fs::status(dir_ / "$BBS$.CTL").permissions();
  const fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // The mask keeps the owner's read and write bits, which must be set, and all execute bits, which
  // must not. The group's and others' read and write bits depend on the umask and are left out.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            mode & (fs::perms::owner_read | fs::perms::owner_write | kExecute));
}

// A count and a fault in one text, such as "1000 disk full", so that a child can send its results
// back as output.
std::string TransferText(TransferResult result) {
  return std::to_string(result.count) + " " + std::string(FaultName(result.fault));
}

// In a child process under a file-size limit of 1000 bytes, which the child's
// output does not meet: it goes through a pipe.
TEST_F(PosixHostTest, WritesUpToTheFileSizeLimit) {
  ChildOptions options;
  options.workingDirectory = dir_.string();
  options.fileSizeLimit = 1000;
  const std::string path = InDir("\\BIG.OUT");
  // The child is a fork of this process, so the body can use `path` directly. The limit holds in
  // the child alone and leaves the tests' own files unaffected.
  ChildResult child = RunInChild(options, [&]() -> std::string {
    PosixHost host(0, nullptr);
    OpenResult created = host.CreateNewFile(path);
    if (!created.ok()) return "create: " + std::string(FaultName(created.fault));
    std::string bytes = NumberedBytes(3000);
    TransferResult first = host.Write(created.handle, bytes.data(), bytes.size());
    TransferResult second = host.Write(created.handle, "more", 4);
    Fault closed = host.Close(created.handle);
    return TransferText(first) + "; " + TransferText(second) + "; close " +
           std::string(FaultName(closed));
  });
  // Looked at first: if the limit could not be set, the results below would mean nothing.
  EXPECT_EQ("", child.setupFailure);
  EXPECT_TRUE(child.exited && child.exitStatus == 0)
      << child.exitStatus << " " << child.signal << " " << child.standardError;
  // Of 3000 bytes the first 1000 fit, and the short count comes with the fault. The second write
  // starts at the limit and places nothing; closing still succeeds.
  EXPECT_EQ("1000 disk full; 0 disk full; close none", child.standardOutput);
  EXPECT_EQ(NumberedBytes(1000), ReadWholeFile(dir_ / "BIG.OUT"));
}

// Either signal ends a process by default, so reaching the exit with 0 shows that building the
// host changed that. The block runs in a process of its own, which keeps a failure from ending the
// test program.
TEST(PosixHostSignalTest, BrokenPipeAndFileSizeLimitDoNotEndTheProcess) {
  EXPECT_EXIT(
      {
        PosixHost host(0, nullptr);
        std::raise(SIGPIPE);
        std::raise(SIGXFSZ);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A link has an identity of its own, so equality with the target shows that the link was followed.
// A dangling link leads to no file and therefore has no identity.
TEST_F(PosixHostTest, IdentifyPathFollowsLinks) {
  WriteWholeFile(dir_ / "target.txt", "target");
  fs::create_symlink("target.txt", dir_ / "link.txt");
  fs::create_symlink("nowhere.txt", dir_ / "dangling.txt");
  OpenResult target = host_.OpenForReading(InDir("\\TARGET.TXT"));
  ASSERT_EQ(Fault::kNone, target.fault);
  std::optional<FileIdentity> identity = host_.IdentifyHandle(target.handle);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity, host_.IdentifyPath(InDir("\\LINK.TXT")));
  EXPECT_EQ(identity, host_.IdentifyPath(InDir("\\target.txt")));
  EXPECT_EQ(std::nullopt, host_.IdentifyPath(InDir("\\DANGLING.TXT")));
  EXPECT_EQ(std::nullopt, host_.IdentifyPath(InDir("\\MISSING.TXT")));
  EXPECT_EQ(std::nullopt, host_.IdentifyPath("D:\\TARGET.TXT"));
  EXPECT_EQ(Fault::kNone, host_.Close(target.handle));
}

// The host is built before the directory changes, so each answer must come from the working
// directory as it is at the call.
TEST_F(PosixHostTest, CurrentDirectoryIsTheWorkingDirectoryAsItIs) {
  fs::path longDir = dir_ / "My Long BBS Directory.name";
  fs::create_directory(longDir);
  WriteWholeFile(longDir / "areas.bbs", "areas");
  struct Case {
    const char* name;
    fs::path workingDirectory;
    std::string want;
  };
  const Case kCases[] = {
      {"root", "/", "\\"},
      {"long component", longDir, InDir("\\My Long BBS Directory.name").substr(2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::current_path(c.workingDirectory);
    EXPECT_EQ('C', host_.CurrentDrive());
    EXPECT_EQ(c.want, host_.CurrentDirectory('C'));
    EXPECT_EQ(std::nullopt, host_.CurrentDirectory('D'));
  }
  // Relies on the last case having left the process in the long directory, where the file is.
  EXPECT_EQ("areas", ReadByHost("C:" + *host_.CurrentDirectory('C') + "\\AREAS.BBS"));
}

// Arguments are joined as they are, without quotes, so one that holds blanks can no longer be told
// from several. For "", "-b", "" the two separators remain around the middle one: " -b ".
TEST(PosixHostCommandTailTest, JoinsTheArgumentsWithOneBlank) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    const char* want;
  };
  const Case kCases[] = {
      {"no arguments", {}, ""},
      {"two options", {"-aC:\\FD\\AREAS.BBS", "-bBBS.CTL"}, "-aC:\\FD\\AREAS.BBS -bBBS.CTL"},
      {"an argument holding blanks", {"-a my areas", "-b"}, "-a my areas -b"},
      {"empty arguments leave their separators", {"", "-b", ""}, " -b "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> storage = {"tagmix"};
    storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once `storage` is complete, since growing the vector could move the
    // strings. The closing null is not counted in the number passed on.
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    PosixHost host(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(c.want, host.Facts().commandTail);
  }
}

}  // namespace
}  // namespace tagmix::test
