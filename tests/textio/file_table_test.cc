/*
 * Checks how FileTable files open files under numbers, finds them by path or identity, and closes
 * them. Stub files append a letter to a shared log when closed, so the log shows which were closed
 * and in what order.
 */
#include "textio/file_table.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory_host.h"
#include "support/raised_code.h"

namespace tagmix::test {
namespace {

// A file that notes its close in a shared log and may refuse it.
class LoggedFile : public OpenFile {
 public:
  // The code is returned by each Close, not thrown, which leaves it to the table to raise or
  // report it. The log is held by reference and must outlive the file.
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
    return closeCode_;
  }

 private:
  std::string& log_;
  char name_;
  std::optional<ErrorCode> closeCode_;
  std::string path_;
};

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
  // Put in out of order, so that the log can come out as a to e only if closing follows the
  // numbers.
  table.Put(200, std::make_unique<LoggedFile>(log, 'e', code::kPermissionDenied));
  table.Put(2, std::make_unique<LoggedFile>(log, 'b', code::kDiskFull));
  table.Put(1, std::make_unique<LoggedFile>(log, 'a'));
  table.Put(9, std::make_unique<LoggedFile>(log, 'c'));
  table.Put(17, std::make_unique<LoggedFile>(log, 'd'));
  // Closing stops at the first failure: 1 closes, 2 fails and is freed all the same, and 9, 17 and
  // 200 stay open. The second call carries on from 9 and meets the failure of 200; the third finds
  // nothing left.
  EXPECT_EQ((CloseFailure{2, code::kDiskFull}), table.CloseAll());
  EXPECT_EQ("ab", log);
  EXPECT_FALSE(table.IsOpen(1));
  EXPECT_FALSE(table.IsOpen(2));
  EXPECT_TRUE(table.IsOpen(9));
  EXPECT_TRUE(table.IsOpen(200));
  EXPECT_EQ((CloseFailure{200, code::kPermissionDenied}), table.CloseAll());
  EXPECT_EQ("abcde", log);
  EXPECT_EQ(std::nullopt, table.CloseAll());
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
