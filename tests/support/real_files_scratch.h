#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "support/host_contract.h"
#include "support/scoped_temp_dir.h"

namespace tagmix::test {

/// The contract suite's scratch on real files: a fresh directory under the
/// system's temporary directory, worked on by a host of the system and
/// arranged through std::filesystem. Links are hard links, which every
/// system the suite runs on makes without privileges.
class RealFilesScratch final : public HostScratch {
 public:
  /// `dosPath` gives the full DOS path of a host path, as the host reads it.
  RealFilesScratch(std::unique_ptr<Host> host,
                   std::function<std::string(const std::filesystem::path&)> dosPath,
                   char missingDrive);
  /// Gives the files made read-only their write permission back, so that
  /// the directory can go.
  ~RealFilesScratch() override;

  Host& UnderTest() override { return *host_; }
  std::string Path(std::string_view tail) const override;
  void PutFile(std::string_view tail, std::string_view bytes) override;
  void PutDirectory(std::string_view tail) override;
  void PutLink(std::string_view alias, std::string_view target) override;
  void MakeReadOnly(std::string_view tail) override;
  std::optional<std::string> Contents(std::string_view tail) const override;
  char MissingDrive() override { return missingDrive_; }

 private:
  std::filesystem::path HostPath(std::string_view tail) const;

  ScopedTempDir temp_;
  std::filesystem::path directory_ = std::filesystem::canonical(temp_.path());
  std::unique_ptr<Host> host_;
  std::function<std::string(const std::filesystem::path&)> dosPath_;
  char missingDrive_;
  std::vector<std::filesystem::path> readOnly_;
};

}  // namespace tagmix::test
