/*
 * Runs the shared host contract over the in-memory host and checks what that host adds: a disk of
 * limited size and files held by someone else. MemoryScratch adapts the host to the contract suite
 * by placing whatever the suite asks for below one directory on drive C.
 */
#include "host/memory_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/host_contract.h"

namespace tagmix::test {
namespace {

// The contract suite's scratch in memory: the directory C:\SCRATCH.
class MemoryScratch final : public HostScratch {
 public:
  MemoryScratch() { host_.AddDirectory(kDirectory); }

  Host& UnderTest() override { return host_; }
  std::string Path(std::string_view tail) const override {
    // No separator is added, so a tail has to begin with its own backslash: \BBS.CTL becomes
    // C:\SCRATCH\BBS.CTL.
    return std::string(kDirectory) + std::string(tail);
  }
  void PutFile(std::string_view tail, std::string_view bytes) override {
    host_.AddFile(Path(tail), std::string(bytes));
  }
  void PutDirectory(std::string_view tail) override { host_.AddDirectory(Path(tail)); }
  void PutLink(std::string_view alias, std::string_view target) override {
    host_.AddLink(Path(alias), Path(target));
  }
  void MakeReadOnly(std::string_view tail) override { host_.SetReadOnly(Path(tail)); }
  std::optional<std::string> Contents(std::string_view tail) const override {
    return host_.FileContents(Path(tail));
  }
  // The scratch puts things on C alone, which leaves D without a drive.
  char MissingDrive() override { return 'D'; }

 private:
  static constexpr const char* kDirectory = "C:\\SCRATCH";
  MemoryHost host_;
};

INSTANTIATE_TEST_SUITE_P(MemoryHost, HostContractTest,
                         ::testing::Values(HostUnderContract{
                             "MemoryHost", []() -> std::unique_ptr<HostScratch> {
                               // Every call builds a new scratch with a host of its own, so no
                               // files carry over from one to another.
                               return std::make_unique<MemoryScratch>();
                             }}));

TEST(MemoryHostTest, FullDiskTakesWhatFitsAsAShortWrite) {
  MemoryHost host;
  host.AddFile("C:\\OTHER", "12345");
  // OTHER uses 5 of the 8 bytes, so 3 of the 6 written fit. No fault comes with them: a caller
  // notices the full disk only by comparing the count.
  host.SetCapacity('C', 8);
  OpenResult created = host.CreateNewFile("C:\\OUT");
  ASSERT_TRUE(created.ok());
  TransferResult wrote = host.Write(created.handle, "abcdef", 6);
  EXPECT_EQ(3u, wrote.count);
  EXPECT_EQ(Fault::kNone, wrote.fault);
  EXPECT_EQ("abc", host.FileContents("C:\\OUT"));
  // OTHER is absent from the list because it was placed by AddFile, not created through the host.
  EXPECT_EQ(std::vector<std::string>{"C:\\OUT"}, host.created());
}

TEST(MemoryHostTest, AHeldFileIsRefusedWithItsFault) {
  MemoryHost host;
  host.AddFile("C:\\HELD", "held");
  host.HoldFile("C:\\HELD", Fault::kLockViolation);
  EXPECT_EQ(Fault::kLockViolation, host.OpenForReading("C:\\HELD").fault);
  EXPECT_EQ(Fault::kLockViolation, host.OpenForWriting("C:\\HELD").fault);
  // Creating over a held file is refused too, and the file is not cut.
  EXPECT_EQ(Fault::kLockViolation, host.CreateNewFile("C:\\HELD").fault);
  EXPECT_EQ("held", host.FileContents("C:\\HELD"));
  EXPECT_EQ(0u, host.openHandleCount());
}

}  // namespace
}  // namespace tagmix::test
