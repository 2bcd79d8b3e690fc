#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/host.h"

namespace tagmix::test {

/// A host under the contract suite, with a scratch directory it can reach
/// and the means to arrange files there behind its back, as another program
/// would. Names in it are tails: empty for the directory itself, else
/// beginning with "\" ("\SUB\AREAS.BBS").
class HostScratch {
 public:
  virtual ~HostScratch() = default;

  /// The host under test.
  virtual Host& UnderTest() = 0;
  /// The full DOS path the host knows the tail by.
  virtual std::string Path(std::string_view tail) const = 0;
  /// Makes or replaces a file with exactly these bytes.
  virtual void PutFile(std::string_view tail, std::string_view bytes) = 0;
  virtual void PutDirectory(std::string_view tail) = 0;
  /// Makes `alias` a second name of the file `target` (a link).
  virtual void PutLink(std::string_view alias, std::string_view target) = 0;
  /// Gives a file the system's read-only mark.
  virtual void MakeReadOnly(std::string_view tail) = 0;
  /// A file's bytes; none when there is no file of that name.
  virtual std::optional<std::string> Contents(std::string_view tail) const = 0;
  /// A drive letter the host does not have.
  virtual char MissingDrive() = 0;
};

/// One host the suite runs over.
struct HostUnderContract {
  const char* name;
  std::unique_ptr<HostScratch> (*make)();
};

inline void PrintTo(const HostUnderContract& host, std::ostream* out) { *out << host.name; }

/// The promises of FileHost, for every host: each host's own tests
/// instantiate it (INSTANTIATE_TEST_SUITE_P) with its scratch. The console's
/// promises are about the system's terminal, and the end-to-end tests hold
/// the real hosts to them.
class HostContractTest : public ::testing::TestWithParam<HostUnderContract> {
 protected:
  void SetUp() override {
    scratch_ = GetParam().make();
    host_ = &scratch_->UnderTest();
  }

  std::string Path(std::string_view tail) const { return scratch_->Path(tail); }

  /// Everything left to read on the handle, in reads of 3 bytes.
  std::string ReadAll(Handle handle) {
    std::string bytes;
    char buffer[3];
    for (;;) {
      TransferResult got = host_->Read(handle, buffer, sizeof buffer);
      EXPECT_EQ(FaultName(Fault::kNone), FaultName(got.fault));
      if (got.count == 0 || got.fault != Fault::kNone) return bytes;
      bytes.append(buffer, got.count);
    }
  }

  /// The bytes of a file as the host reads them.
  std::string ReadByHost(std::string_view tail) {
    OpenResult opened = host_->OpenForReading(Path(tail));
    EXPECT_EQ(FaultName(Fault::kNone), FaultName(opened.fault)) << Path(tail);
    if (!opened.ok()) return "<not opened>";
    std::string bytes = ReadAll(opened.handle);
    EXPECT_EQ(FaultName(Fault::kNone), FaultName(host_->Close(opened.handle)));
    return bytes;
  }

  std::unique_ptr<HostScratch> scratch_;
  Host* host_ = nullptr;
};

}  // namespace tagmix::test
