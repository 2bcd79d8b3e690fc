#include "textio/output_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/run_error.h"
#include "textio/fault_codes.h"

namespace tagmix {

std::unique_ptr<OutputFile> OutputFile::Make(FileHost& host, std::string fullPath,
                                             std::size_t blockSize) {
  std::unique_ptr<char[]> block(new (std::nothrow) char[blockSize]);
  if (!block) return nullptr;
  return std::unique_ptr<OutputFile>(
      new (std::nothrow) OutputFile(host, std::move(fullPath), std::move(block), blockSize));
}

OutputFile::OutputFile(FileHost& host, std::string fullPath, std::unique_ptr<char[]> block,
                       std::size_t blockSize)
    : OpenFile(Kind::kWriter),
      host_(host),
      fullPath_(std::move(fullPath)),
      block_(std::move(block)),
      blockSize_(blockSize) {}

void OutputFile::Attach(Handle handle) {
  handle_ = handle;
  SetOpen(true);
  identity_ = host_.IdentifyHandle(handle);
}

OutputFile::~OutputFile() {
  if (handle_ != kNoHandle) host_.Close(handle_);
}

void OutputFile::Write(std::string_view bytes) {
  if (bytes.size() <= blockSize_ - held_) {
    std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
    return;
  }
  WriteSlowly(bytes.data(), bytes.size());
}

void OutputFile::WriteLine(std::string_view bytes) {
  // The common line and its end fit the block at once: one check, one copy.
  if (bytes.size() + 2 <= blockSize_ - held_) {
    std::memcpy(block_.get() + held_, bytes.data(), bytes.size());
    held_ += bytes.size();
    block_[held_++] = '\r';
    block_[held_++] = '\n';
    return;
  }
  Write(bytes);
  Write("\r\n");
}

void OutputFile::WriteSlowly(const char* data, std::size_t size) {
  while (size != 0) {
    if (held_ == blockSize_) {
      if (std::int16_t code = HandOver(); code != 0) RaiseRunError(code);
    }
    std::size_t count = std::min(size, blockSize_ - held_);
    std::memcpy(block_.get() + held_, data, count);
    held_ += count;
    data += count;
    size -= count;
  }
}

std::int16_t OutputFile::HandOver() {
  std::size_t size = held_;
  // What the host does not take is lost either way; nothing is offered twice.
  held_ = 0;
  TransferResult wrote = host_.Write(handle_, block_.get(), size);
  Fault fault = wrote.fault;
  if (fault == Fault::kNone && wrote.count < size) fault = Fault::kDiskFull;
  if (fault == Fault::kNone) return 0;
  std::int16_t code = CodeForFault(FileOperation::kWrite, fault, false);
  // A full disk ends the file where it stands: what fit stays, and the end
  // of the run must not try to write it again.
  if (code == code::kDiskFull) CloseHandle();
  return code;
}

std::int16_t OutputFile::CloseHandle() {
  Handle handle = handle_;
  handle_ = kNoHandle;
  SetOpen(false);
  Fault fault = host_.Close(handle);
  return fault == Fault::kNone ? 0 : CodeForFault(FileOperation::kWrite, fault, false);
}

void OutputFile::Close() {
  std::int16_t written = held_ == 0 ? 0 : HandOver();
  std::int16_t closed = isOpen() ? CloseHandle() : 0;
  // The write's failure comes first; it happened first.
  if (written != 0) RaiseRunError(written);
  if (closed != 0) RaiseRunError(closed);
}

}  // namespace tagmix
