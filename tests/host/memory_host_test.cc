#include "host/memory_host.h"

#include <gtest/gtest.h>

namespace tagmix::test {
namespace {

std::string ReadAll(MemoryHost& host, Handle handle) {
  std::string out;
  char buffer[3];
  for (;;) {
    TransferResult got = host.Read(handle, buffer, sizeof buffer);
    EXPECT_EQ(Fault::kNone, got.fault);
    if (got.count == 0) return out;
    out.append(buffer, got.count);
  }
}

TEST(MemoryHostTest, FindsFilesWithoutRegardToCaseAndTellsMissingPathsApart) {
  MemoryHost host;
  host.AddFile("C:\\BBS\\AREAS.BBS", "abcdefg");
  OpenResult opened = host.OpenForReading("c:/bbs/areas.bbs");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ("abcdefg", ReadAll(host, opened.handle));
  EXPECT_EQ(Fault::kNone, host.Close(opened.handle));
  EXPECT_EQ(Fault::kFileNotFound, host.OpenForReading("C:\\BBS\\NONE").fault);
  EXPECT_EQ(Fault::kPathNotFound, host.OpenForReading("C:\\NODIR\\X").fault);
  EXPECT_EQ(Fault::kAccessDenied, host.OpenForReading("C:\\BBS").fault);
  EXPECT_EQ(Fault::kPathNotFound, host.OpenForReading("D:\\X").fault);
  EXPECT_EQ(0u, host.openHandleCount());
}

TEST(MemoryHostTest, FullDiskTakesWhatFitsAsAShortWrite) {
  MemoryHost host;
  host.AddFile("C:\\OTHER", "12345");
  host.SetCapacity('C', 8);
  OpenResult created = host.CreateNewFile("C:\\OUT");
  ASSERT_TRUE(created.ok());
  TransferResult wrote = host.Write(created.handle, "abcdef", 6);
  EXPECT_EQ(3u, wrote.count);
  EXPECT_EQ(Fault::kNone, wrote.fault);
  EXPECT_EQ("abc", host.FileContents("C:\\OUT"));
  EXPECT_EQ(std::vector<std::string>{"C:\\OUT"}, host.created());
}

TEST(MemoryHostTest, ReadOnlyHeldAndLinkedFiles) {
  MemoryHost host;
  host.AddFile("C:\\RO", "keep");
  host.SetReadOnly("C:\\RO");
  host.AddFile("C:\\HELD", "");
  host.HoldFile("C:\\HELD", Fault::kLockViolation);
  host.AddLink("C:\\ALIAS", "C:\\RO");
  EXPECT_EQ(Fault::kAccessDenied, host.OpenForWriting("C:\\RO").fault);
  EXPECT_EQ(Fault::kLockViolation, host.OpenForReading("C:\\HELD").fault);
  EXPECT_EQ(Fault::kFileNotFound, host.OpenForWriting("C:\\NEW").fault);
  EXPECT_EQ(host.IdentifyPath("C:\\RO"), host.IdentifyPath("C:\\ALIAS"));
  EXPECT_NE(host.IdentifyPath("C:\\RO"), host.IdentifyPath("C:\\HELD"));
  EXPECT_EQ("keep", host.FileContents("C:\\RO"));
}

}  // namespace
}  // namespace tagmix::test
