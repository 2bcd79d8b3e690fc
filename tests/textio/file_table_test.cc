#include "textio/file_table.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_host.h"
#include "support/raised_code.h"

namespace tagmix::test {
namespace {

// A file that logs its close in a shared log and may refuse it, noting the
// refusal as a real file does.
class LoggedFile : public OpenFile {
 public:
  LoggedFile(std::string& log, char name, std::optional<ErrorCode> closeCode = std::nullopt)
      : OpenFile(Kind::kReader), log_(log), name_(name), closeCode_(closeCode), path_(1, name) {
    SetOpen(true);
  }
  const std::string& fullPath() const override { return path_; }
  std::optional<FileIdentity> identity() const override {
    return FileIdentity{1, static_cast<std::uint64_t>(name_)};
  }
  std::optional<ErrorCode> Close() override {
    log_ += name_;
    if (closeCode_) NoteFailure(FileStep::kClosing);
    return closeCode_;
  }

 private:
  std::string& log_;
  char name_;
  std::optional<ErrorCode> closeCode_;
  std::string path_;
};

// The file under the number, noting in the table's failure note.
void PutLogged(FileTable& table, int number, std::string& log, char name,
               std::optional<ErrorCode> closeCode = std::nullopt) {
  auto file = std::make_unique<LoggedFile>(log, name, closeCode);
  file->SetNote(table.failure(), "");
  table.Put(number, std::move(file));
}

// Files 1 to 4 and 200, of which 2 and 200 refuse their close.
void PutFiveFiles(FileTable& table, std::string& log) {
  PutLogged(table, 200, log, 'e', code::kPermissionDenied);
  PutLogged(table, 2, log, 'b', code::kDiskFull);
  PutLogged(table, 1, log, 'a');
  PutLogged(table, 9, log, 'c');
  PutLogged(table, 17, log, 'd');
}

TEST(FileTableTest, CloseFreesTheNumberEvenWhenItRaises) {
  std::string log;
  MemoryHost host;
  FileTable table(host);
  table.Put(7, std::make_unique<LoggedFile>(log, 'a', code::kPathFileAccessError));
  EXPECT_TRUE(table.IsPathOpen("a"));
  EXPECT_TRUE(table.IsIdentityOpen(FileIdentity{1, 'a'}));
  // The refusal is raised as 75, yet the number and the path must be free afterwards; otherwise a
  // file that fails to close would block its number for good.
  EXPECT_EQ(75, RaisedCode([&] { table.Close(7); }));
  EXPECT_FALSE(table.IsOpen(7));
  EXPECT_FALSE(table.IsPathOpen("a"));
  EXPECT_EQ(0, RaisedCode([&] { table.Close(7); }));  // a free number is ignored
  EXPECT_EQ("a", log);
  EXPECT_FALSE(table.IsOpen(0));
  EXPECT_FALSE(table.IsOpen(256));
}

TEST(FileTableTest, CloseAllGoesInNumberOrderAndReportsTheFirstFailure) {
  std::string log;
  MemoryHost host;
  FileTable table(host);
  PutFiveFiles(table, log);
  EXPECT_EQ((CloseFailure{2, code::kDiskFull}), table.CloseAll());
  EXPECT_EQ("ab", log);
  EXPECT_EQ("b", table.failure().name());
  EXPECT_FALSE(table.IsOpen(1));
  EXPECT_FALSE(table.IsOpen(2));
  EXPECT_TRUE(table.IsOpen(9));
  EXPECT_TRUE(table.IsOpen(200));
  EXPECT_EQ((CloseFailure{200, code::kPermissionDenied}), table.CloseAll());
  EXPECT_EQ("abcde", log);
  EXPECT_EQ("e", table.failure().name());
  EXPECT_EQ(std::nullopt, table.CloseAll());
  EXPECT_EQ("abcde", log);
}

// After the run's failure is reported every file is closed at once, and the
// refused closes leave its note as it was.
TEST(FileTableTest, CloseAllQuietlyClosesEveryFileAndNotesNoFailure) {
  std::string log;
  MemoryHost host;
  FileTable table(host);
  PutFiveFiles(table, log);
  table.failure().SetFile("C:\\BBS.CTL", "");
  table.failure().SetStep(FileStep::kReading, 0);
  table.failure().SetLine(9);
  table.CloseAllQuietly();
  EXPECT_EQ("abcde", log);
  for (int number = 1; number <= FileTable::kHighestNumber; ++number) {
    EXPECT_FALSE(table.IsOpen(number)) << number;
  }
  EXPECT_EQ("C:\\BBS.CTL", table.failure().name());
  EXPECT_EQ(FileStep::kReading, table.failure().step());
  EXPECT_EQ(9, table.failure().line());
  table.CloseAllQuietly();  // nothing left to close
  EXPECT_EQ("abcde", log);
}

TEST(FileTableTest, RemembersProtectedFiles) {
  MemoryHost host;
  FileTable table(host);
  table.Protect(FileIdentity{1, 5});
  EXPECT_TRUE(table.IsProtected(FileIdentity{1, 5}));
  EXPECT_FALSE(table.IsProtected(FileIdentity{2, 5}));
  // Protecting a file does not count as opening it; the two records are kept apart.
  EXPECT_FALSE(table.IsIdentityOpen(FileIdentity{1, 5}));
}

}  // namespace
}  // namespace tagmix::test
