#include "textio/output_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "textio/fault_codes.h"

namespace tagmix {

namespace {

// FNV-1a, 64 bits: a running hash of a file's bytes, enough to tell another
// program's bytes from this run's.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325u;

std::uint64_t Hashed(std::uint64_t hash, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3u;
  }
  return hash;
}

constexpr std::string_view kWrittenMeanwhile =
    "another program wrote it at the same time (its file system has no locks)";

}  // namespace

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
      lineEnd_(lineEnd) {}

void OutputFile::Attach(Handle handle, bool unlocked) {
  handle_ = handle;
  unlocked_ = unlocked;
  takenHash_ = kHashStart;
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
  // Without a lock another program may have cut the file off or written it
  // since this run's last block; this run then writes no more of it.
  if (unlocked_) {
    if (std::optional<ErrorCode> failure = CheckEnd()) return failure;
  }
  TransferResult wrote = host_.Write(handle_, block_.get(), size);
  if (unlocked_) {
    takenHash_ = Hashed(takenHash_, block_.get(), wrote.count);
    taken_ += wrote.count;
  }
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

// The last byte taken and none after it, in one read: a file that another
// program cut or wrote past that end reads back one byte short or long.
std::optional<ErrorCode> OutputFile::CheckEnd() {
  std::array<char, 2> bytes;
  const std::uint64_t from = taken_ > 0 ? taken_ - 1 : 0;
  const std::size_t wanted = taken_ > 0 ? 1 : 0;
  TransferResult read = host_.ReadBack(handle_, from, bytes.data(), bytes.size());
  if (read.fault != Fault::kNone) {
    return Refusal(FileStep::kReadingBack, FileOperation::kRead, read.fault, false);
  }
  if (read.count != wanted) return WrittenMeanwhile();
  return std::nullopt;
}

// Read in the block, which is empty once everything is handed over; a file
// longer than what was taken differs already.
std::optional<ErrorCode> OutputFile::CheckReadBack() {
  std::uint64_t length = 0;
  std::uint64_t hash = kHashStart;
  while (length <= taken_) {
    TransferResult got = host_.ReadBack(handle_, length, block_.get(), blockSize_);
    if (got.fault != Fault::kNone) {
      return Refusal(FileStep::kReadingBack, FileOperation::kRead, got.fault, false);
    }
    if (got.count == 0) break;
    hash = Hashed(hash, block_.get(), got.count);
    length += got.count;
  }
  if (length != taken_ || hash != takenHash_) return WrittenMeanwhile();
  return std::nullopt;
}

ErrorCode OutputFile::WrittenMeanwhile() {
  NoteFailure(FileStep::kReadingBack);
  NoteWhat(code::kPermissionDenied, kWrittenMeanwhile);
  // The file is the other program's now; the end of the run must not write
  // it again, and a refused close adds nothing.
  (void)CloseHandle();
  held_ = blockSize_;
  return code::kPermissionDenied;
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
  if (!written && isOpen() && unlocked_) written = CheckReadBack();
  if (!isOpen()) return written;
  Fault closed = CloseHandle();
  // The write's failure comes first; it happened first.
  if (written || closed == Fault::kNone) return written;
  return Refusal(FileStep::kClosing, FileOperation::kWrite, closed, false);
}

}  // namespace tagmix
