#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "support/allocation_faults.h"

namespace tagmix::test {

/// A host for the allocation sweeps: the console of one host, the facts and
/// files of another, and a count of the handles left open. What the console
/// allocates is never counted (a test console stands for the system); what
/// the files and facts allocate is counted only when `filesAreProgram` (the
/// POSIX host is part of the program, the in-memory host only stands for a
/// system).
class AllocationSweepHost final : public Host {
  // Defined first: the calls below need their return types.
  template <typename Call>
  static decltype(auto) Uncounted(Call call) {
    UncountedAllocations uncounted;
    return call();
  }
  template <typename Call>
  decltype(auto) Console(Call call) const {
    return Uncounted(call);
  }
  template <typename Call>
  decltype(auto) Files(Call call) const {
    if (filesAreProgram_) return call();
    return Uncounted(call);
  }
  OpenResult Opened(OpenResult result) {
    if (result.ok()) ++openHandles_;
    return result;
  }

 public:
  /// `console` and `files` must outlive this host.
  AllocationSweepHost(ConsoleHost& console, Host& files, bool filesAreProgram)
      : console_(console), files_(files), filesAreProgram_(filesAreProgram) {}

  /// Handles opened through this host and not closed again.
  std::size_t openHandles() const { return openHandles_; }

  const HostFacts& Facts() const override {
    return Files([&]() -> const HostFacts& { return files_.Facts(); });
  }

  void WriteToConsole(std::string_view bytes) override {
    Console([&] { console_.WriteToConsole(bytes); });
  }
  bool StandardOutputIsDisplay() override {
    return Console([&] { return console_.StandardOutputIsDisplay(); });
  }
  bool DisplayTakesUtf8() override {
    return Console([&] { return console_.DisplayTakesUtf8(); });
  }
  int DisplayWidth() override {
    return Console([&] { return console_.DisplayWidth(); });
  }
  bool StandardInputIsConsole() override {
    return Console([&] { return console_.StandardInputIsConsole(); });
  }
  void DiscardTypedKeys() override {
    Console([&] { console_.DiscardTypedKeys(); });
  }
  void WaitForKey() override {
    Console([&] { console_.WaitForKey(); });
  }
  void Pause(int milliseconds) override {
    Console([&] { console_.Pause(milliseconds); });
  }

  char CurrentDrive() override {
    return Files([&] { return files_.CurrentDrive(); });
  }
  std::optional<std::string> CurrentDirectory(char drive) override {
    return Files([&] { return files_.CurrentDirectory(drive); });
  }
  OpenResult OpenForReading(const std::string& fullPath) override {
    return Opened(Files([&] { return files_.OpenForReading(fullPath); }));
  }
  OpenResult OpenDevice(std::string_view deviceName) override {
    return Opened(Files([&] { return files_.OpenDevice(deviceName); }));
  }
  OpenResult OpenForWriting(const std::string& fullPath) override {
    return Opened(Files([&] { return files_.OpenForWriting(fullPath); }));
  }
  OpenResult CreateNewFile(const std::string& fullPath) override {
    return Opened(Files([&] { return files_.CreateNewFile(fullPath); }));
  }
  Fault Truncate(Handle handle) override {
    return Files([&] { return files_.Truncate(handle); });
  }
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override {
    return Files([&] { return files_.Read(handle, buffer, capacity); });
  }
  TransferResult Write(Handle handle, const char* data, std::size_t size) override {
    return Files([&] { return files_.Write(handle, data, size); });
  }
  Fault Close(Handle handle) override {
    --openHandles_;
    return Files([&] { return files_.Close(handle); });
  }
  bool IsCharacterDevice(Handle handle) override {
    return Files([&] { return files_.IsCharacterDevice(handle); });
  }
  Fault SetRawMode(Handle handle) override {
    return Files([&] { return files_.SetRawMode(handle); });
  }
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override {
    return Files([&] { return files_.IdentifyHandle(handle); });
  }
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override {
    return Files([&] { return files_.IdentifyPath(fullPath); });
  }

 private:
  ConsoleHost& console_;
  Host& files_;
  bool filesAreProgram_;
  std::size_t openHandles_ = 0;
};

}  // namespace tagmix::test
