#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace tagmix {

/// A host that passes every call on to the hosts below it: the console verbs
/// to one, the file verbs and the facts to another (most often one host for
/// both). A wrapper derives from it and overrides only the verbs whose
/// behaviour it changes, calling this class's form to pass the call on; a
/// verb added to the interfaces is forwarded here and needs nothing in any
/// wrapper.
class ForwardingHost : public Host {
 public:
  /// Passes everything on to `inner`, which must outlive this host.
  explicit ForwardingHost(Host& inner) : ForwardingHost(inner, inner) {}
  /// Passes the console verbs on to `console`, the file verbs and the facts
  /// to `files`; both must outlive this host.
  ForwardingHost(ConsoleHost& console, Host& files) : console_(console), files_(files) {}

  ForwardingHost(const ForwardingHost&) = delete;
  ForwardingHost& operator=(const ForwardingHost&) = delete;
  ~ForwardingHost() override = default;

  // Host.
  const HostFacts& Facts() const override;

  // ConsoleHost.
  void WriteToConsole(std::string_view bytes) override;
  void WriteToStandardError(std::string_view bytes) override;
  LineEnd ConsoleLineEnd() override;
  bool StandardOutputIsDisplay() override;
  bool DisplayTakesUtf8() override;
  int DisplayWidth() override;
  bool StandardInputIsConsole() override;
  void DiscardTypedKeys() override;
  void WaitForKey() override;
  void Pause(int milliseconds) override;

  // FileHost.
  char CurrentDrive() override;
  std::optional<std::string> CurrentDirectory(char drive) override;
  OpenResult OpenForReading(const std::string& fullPath) override;
  OpenResult OpenStandardInput() override;
  OpenResult OpenEmptyInput() override;
  OpenResult OpenForWriting(const std::string& fullPath) override;
  OpenResult CreateNewFile(const std::string& fullPath) override;
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  Fault Flush(Handle handle) override;
  TransferResult ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                          std::size_t capacity) override;
  Fault Close(Handle handle) override;
  bool IsCharacterDevice(Handle handle) override;
  Fault SetRawMode(Handle handle) override;
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override;
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override;
  std::string HostPathName(const std::string& fullPath) override;
  std::string_view SystemErrorText(int systemError, std::span<char> buffer) override;

 protected:
  /// Which host below a call is passed on to.
  enum class Below : std::uint8_t {
    kConsole,  ///< The console verbs.
    kFiles,    ///< The file verbs and the facts.
  };

  /// Passing is called before each call is passed on, Returned after it
  /// comes back or throws. A wrapper that changes what happens around every
  /// call (the tests' allocation sweep leaves the allocations of the hosts
  /// below uncounted) overrides these two and no verb. By default they do
  /// nothing.
  virtual void Passing(Below /*below*/) const {}
  virtual void Returned(Below /*below*/) const noexcept {}

 private:
  /// Brackets one call passed on with Passing and Returned.
  class PassedCall;

  ConsoleHost& console_;
  Host& files_;
};

}  // namespace tagmix
