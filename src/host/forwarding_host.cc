/*
 * Passes each host call to one of two hosts below, the console verbs to console_ and the file
 * verbs and facts to files_, with arguments and results unchanged. Each method first builds a
 * local PassedCall, which calls the virtual Passing, then makes the call below; leaving the method
 * destroys the local, which calls Returned with the same Below value. A wrapper can therefore act
 * around all forwarded calls by overriding those two hooks. When both references name one host,
 * the Below value still tells the two groups of verbs apart.
 */
#include "host/forwarding_host.h"

namespace tagmix {

// Ties Returned to scope exit, so it runs on a normal return and when the call below throws. If
// Passing itself throws, the constructor has not finished, the destructor does not run and
// Returned is not called.
class ForwardingHost::PassedCall {
 public:
  PassedCall(const ForwardingHost& host, Below below) : host_(host), below_(below) {
    host_.Passing(below_);
  }
  ~PassedCall() { host_.Returned(below_); }
  // A copy would call Returned a second time for a single Passing.
  PassedCall(const PassedCall&) = delete;
  PassedCall& operator=(const PassedCall&) = delete;

 private:
  // A reference is enough, since the object lives only inside one method of that host. It is const
  // because Facts is const, which is why the hooks are const too.
  const ForwardingHost& host_;
  Below below_;
};

const HostFacts& ForwardingHost::Facts() const {
  // The object needs a name: an unnamed temporary would die at the end of this statement, and
  // Returned would run before the call below.
  PassedCall call(*this, Below::kFiles);
  return files_.Facts();
}

void ForwardingHost::WriteToConsole(std::string_view bytes) {
  PassedCall call(*this, Below::kConsole);
  console_.WriteToConsole(bytes);
}

void ForwardingHost::WriteToStandardError(std::string_view bytes) {
  PassedCall call(*this, Below::kConsole);
  console_.WriteToStandardError(bytes);
}

LineEnd ForwardingHost::ConsoleLineEnd() {
  PassedCall call(*this, Below::kConsole);
  return console_.ConsoleLineEnd();
}

bool ForwardingHost::StandardOutputIsDisplay() {
  PassedCall call(*this, Below::kConsole);
  return console_.StandardOutputIsDisplay();
}

bool ForwardingHost::DisplayTakesUtf8() {
  PassedCall call(*this, Below::kConsole);
  return console_.DisplayTakesUtf8();
}

int ForwardingHost::DisplayWidth() {
  PassedCall call(*this, Below::kConsole);
  return console_.DisplayWidth();
}

bool ForwardingHost::StandardInputIsConsole() {
  PassedCall call(*this, Below::kConsole);
  return console_.StandardInputIsConsole();
}

void ForwardingHost::DiscardTypedKeys() {
  PassedCall call(*this, Below::kConsole);
  console_.DiscardTypedKeys();
}

// The bracket stays open for as long as the host below blocks, so Returned comes only after the
// wait ends.
void ForwardingHost::WaitForKey() {
  PassedCall call(*this, Below::kConsole);
  console_.WaitForKey();
}

void ForwardingHost::Pause(int milliseconds) {
  PassedCall call(*this, Below::kConsole);
  console_.Pause(milliseconds);
}

char ForwardingHost::CurrentDrive() {
  PassedCall call(*this, Below::kFiles);
  return files_.CurrentDrive();
}

std::optional<std::string> ForwardingHost::CurrentDirectory(char drive) {
  PassedCall call(*this, Below::kFiles);
  return files_.CurrentDirectory(drive);
}

OpenResult ForwardingHost::OpenForReading(const std::string& fullPath) {
  PassedCall call(*this, Below::kFiles);
  return files_.OpenForReading(fullPath);
}

OpenResult ForwardingHost::OpenStandardInput() {
  PassedCall call(*this, Below::kFiles);
  return files_.OpenStandardInput();
}

OpenResult ForwardingHost::OpenEmptyInput() {
  PassedCall call(*this, Below::kFiles);
  return files_.OpenEmptyInput();
}

OpenResult ForwardingHost::OpenForWriting(const std::string& fullPath) {
  PassedCall call(*this, Below::kFiles);
  return files_.OpenForWriting(fullPath);
}

OpenResult ForwardingHost::CreateNewFile(const std::string& fullPath) {
  PassedCall call(*this, Below::kFiles);
  return files_.CreateNewFile(fullPath);
}

Fault ForwardingHost::Flush(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.Flush(handle);
}

TransferResult ForwardingHost::ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                                        std::size_t capacity) {
  PassedCall call(*this, Below::kFiles);
  return files_.ReadBack(handle, offset, buffer, capacity);
}

Fault ForwardingHost::Truncate(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.Truncate(handle);
}

TransferResult ForwardingHost::Read(Handle handle, char* buffer, std::size_t capacity) {
  PassedCall call(*this, Below::kFiles);
  return files_.Read(handle, buffer, capacity);
}

TransferResult ForwardingHost::Write(Handle handle, const char* data, std::size_t size) {
  PassedCall call(*this, Below::kFiles);
  return files_.Write(handle, data, size);
}

// A refused close comes back as a Fault value, not an exception, and Returned runs just the same.
Fault ForwardingHost::Close(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.Close(handle);
}

bool ForwardingHost::IsCharacterDevice(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.IsCharacterDevice(handle);
}

Fault ForwardingHost::SetRawMode(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.SetRawMode(handle);
}

std::optional<FileIdentity> ForwardingHost::IdentifyHandle(Handle handle) {
  PassedCall call(*this, Below::kFiles);
  return files_.IdentifyHandle(handle);
}

std::optional<FileIdentity> ForwardingHost::IdentifyPath(const std::string& fullPath) {
  PassedCall call(*this, Below::kFiles);
  return files_.IdentifyPath(fullPath);
}

// The returned string is built before the local is destroyed, so memory taken for it falls between
// Passing and Returned.
std::string ForwardingHost::HostPathName(const std::string& fullPath) {
  PassedCall call(*this, Below::kFiles);
  return files_.HostPathName(fullPath);
}

// The view is handed on as it came and may point into the caller's buffer, so it must not outlive
// that buffer.
std::string_view ForwardingHost::SystemErrorText(int systemError, std::span<char> buffer) {
  PassedCall call(*this, Below::kFiles);
  return files_.SystemErrorText(systemError, buffer);
}

}  // namespace tagmix
