#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/host.h"

namespace tagmix::test {

/// A host put together from the parts of others: the console of one, the
/// drives and files of another, and facts of its own. A test runs on real
/// files this way while it keeps the console in memory.
class ComposedHost final : public Host {
 public:
  /// `console` and `files` must outlive this host.
  ComposedHost(ConsoleHost& console, FileHost& files, HostFacts facts)
      : console_(console), files_(files), facts_(std::move(facts)) {}

  const HostFacts& Facts() const override { return facts_; }

  void WriteToConsole(std::string_view bytes) override { console_.WriteToConsole(bytes); }
  bool StandardOutputIsDisplay() override { return console_.StandardOutputIsDisplay(); }
  bool DisplayTakesUtf8() override { return console_.DisplayTakesUtf8(); }
  int DisplayWidth() override { return console_.DisplayWidth(); }
  bool StandardInputIsConsole() override { return console_.StandardInputIsConsole(); }
  void DiscardTypedKeys() override { console_.DiscardTypedKeys(); }
  void WaitForKey() override { console_.WaitForKey(); }
  void Pause(int milliseconds) override { console_.Pause(milliseconds); }

  char CurrentDrive() override { return files_.CurrentDrive(); }
  std::optional<std::string> CurrentDirectory(char drive) override {
    return files_.CurrentDirectory(drive);
  }
  OpenResult OpenForReading(const std::string& fullPath) override {
    return files_.OpenForReading(fullPath);
  }
  OpenResult OpenDevice(std::string_view deviceName) override {
    return files_.OpenDevice(deviceName);
  }
  OpenResult OpenForWriting(const std::string& fullPath) override {
    return files_.OpenForWriting(fullPath);
  }
  OpenResult CreateNewFile(const std::string& fullPath) override {
    return files_.CreateNewFile(fullPath);
  }
  Fault Truncate(Handle handle) override { return files_.Truncate(handle); }
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override {
    return files_.Read(handle, buffer, capacity);
  }
  TransferResult Write(Handle handle, const char* data, std::size_t size) override {
    return files_.Write(handle, data, size);
  }
  Fault Close(Handle handle) override { return files_.Close(handle); }
  bool IsCharacterDevice(Handle handle) override { return files_.IsCharacterDevice(handle); }
  Fault SetRawMode(Handle handle) override { return files_.SetRawMode(handle); }
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override {
    return files_.IdentifyHandle(handle);
  }
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override {
    return files_.IdentifyPath(fullPath);
  }

 private:
  ConsoleHost& console_;
  FileHost& files_;
  HostFacts facts_;
};

}  // namespace tagmix::test
