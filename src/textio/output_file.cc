#include "textio/output_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "textio/fault_codes.h"

namespace tagmix {

// The file's state and block are the memory of a file being opened: 7.
std::unique_ptr<OutputFile> OutputFile::Make(FileHost& host, std::string fullPath,
                                             std::size_t blockSize, LineEnd lineEnd) {
  return WithMemory(code::kOutOfMemory, [&] {
    return std::unique_ptr<OutputFile>(
        new OutputFile(host, std::move(fullPath), blockSize, lineEnd));
  });
}

OutputFile::OutputFile(FileHost& host, std::string fullPath, std::size_t blockSize, LineEnd lineEnd)
    : OpenFile(Kind::kWriter),
      host_(host),
      fullPath_(std::move(fullPath)),
      block_(std::make_unique_for_overwrite<char[]>(blockSize)),
      blockSize_(blockSize),
      lineEnd_(lineEnd),
      lineEndBytes_(LineEndBytes(lineEnd)) {}

void OutputFile::Attach(Handle handle) {
  handle_ = handle;
  SetOpen(true);
  identity_ = host_.IdentifyHandle(handle);
}

OutputFile::~OutputFile() {
  // Still open only when a failure has already ended the run, whose report
  // is the one the sysop sees; a refused close here has nothing to add.
  if (handle_ != kNoHandle) static_cast<void>(host_.Close(handle_));
}

void OutputFile::WriteSlowly(const char* data, std::size_t size) {
  if (!isOpen()) RaiseRunError(code::kBadFileNameOrNumber);
  while (size != 0) {
    if (held_ == blockSize_) {
      if (std::optional<ErrorCode> failure = HandOver()) RaiseRunError(*failure);
    }
    std::size_t count = std::min(size, blockSize_ - held_);
    std::memcpy(block_.get() + held_, data, count);
    held_ += count;
    data += count;
    size -= count;
  }
}

std::optional<ErrorCode> OutputFile::HandOver() {
  std::size_t size = held_;
  // What the host does not take is lost either way; nothing is offered twice.
  held_ = 0;
  TransferResult wrote = host_.Write(handle_, block_.get(), size);
  Fault fault = wrote.fault;
  if (fault == Fault::kNone && wrote.count < size) fault = Fault::kDiskFull;
  if (fault == Fault::kNone) return std::nullopt;
  ErrorCode code = Refusal(FileStep::kWriting, FileOperation::kWrite, fault, false);
  // A full disk ends the file where it stands: what fit stays, and the end
  // of the run must not try to write it again. The block counts as full from
  // then on, so that any later write leaves the common path and is refused.
  if (code == code::kDiskFull) {
    // The full disk is what is reported; a refused close after it adds
    // nothing.
    (void)CloseHandle();
    held_ = blockSize_;
  }
  return code;
}

std::optional<ErrorCode> OutputFile::FlushToDisk() {
  Fault fault = host_.Flush(handle_);
  if (fault == Fault::kNone) return std::nullopt;
  return Refusal(FileStep::kFinalFlush, FileOperation::kWrite, fault, false);
}

Fault OutputFile::CloseHandle() {
  Handle handle = handle_;
  handle_ = kNoHandle;
  SetOpen(false);
  return host_.Close(handle);
}

std::optional<ErrorCode> OutputFile::Close() {
  if (!isOpen()) return std::nullopt;
  std::optional<ErrorCode> written = held_ == 0 ? std::nullopt : HandOver();
  // The sysop's next step puts this file in the control file's place: it is
  // written only once it is on the disk itself, where a power cut keeps it.
  if (!written && isOpen()) written = FlushToDisk();
  if (!isOpen()) return written;
  Fault closed = CloseHandle();
  // The write's failure comes first; it happened first.
  if (written || closed == Fault::kNone) return written;
  return Refusal(FileStep::kClosing, FileOperation::kWrite, closed, false);
}

}  // namespace tagmix
