#include "textio/input_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "textio/fault_codes.h"
#include "textio/line_end_marks.h"
#include "textio/stop_search.h"

namespace tagmix {

namespace {

// The searches of a disk file and of a device, each made ready once.
const StopSearch kDiskSearch(kDiskStops);
const StopSearch kDeviceSearch(kDeviceStops);

}  // namespace

// The file's state and block are the memory of a file being opened: 7.
std::unique_ptr<InputFile> InputFile::Make(FileHost& host, std::string fullPath,
                                           std::size_t blockSize) {
  return WithMemory(code::kOutOfMemory, [&] {
    return std::unique_ptr<InputFile>(new InputFile(host, std::move(fullPath), blockSize));
  });
}

// The marking of line ends looks at the byte before each; a zero byte stands
// before the first (see MarkStops).
InputFile::InputFile(FileHost& host, std::string fullPath, std::size_t blockSize)
    : OpenFile(Kind::kReader),
      host_(host),
      fullPath_(std::move(fullPath)),
      storage_(std::make_unique_for_overwrite<char[]>(kBlockFront + blockSize)),
      block_(storage_.get() + kBlockFront),
      stops_(std::make_unique_for_overwrite<std::uint64_t[]>(blockSize / 64 + 1)),
      blockSize_(blockSize),
      search_(&kDiskSearch) {
  std::fill_n(storage_.get(), kBlockFront, '\0');
}

void InputFile::Attach(Handle handle) {
  handle_ = handle;
  identity_ = host_.IdentifyHandle(handle);
  SetOpen(true);
}

InputFile::~InputFile() {
  // Only reached without Close when the open itself failed or the table goes
  // away; a reader holds nothing that must be written, so a refused close
  // loses nothing.
  if (handle_ != kNoHandle) static_cast<void>(host_.Close(handle_));
}

void InputFile::DetectDevice() {
  if (!host_.IsCharacterDevice(handle_)) return;
  isDevice_ = true;
  search_ = &kDeviceSearch;
  if (Fault fault = host_.SetRawMode(handle_); fault != Fault::kNone) {
    RaiseRunError(Refusal(FileStep::kSwitchingToRawMode, FileOperation::kSetRawMode, fault, true));
  }
}

std::optional<ErrorCode> InputFile::Close() {
  Handle handle = handle_;
  handle_ = kNoHandle;
  SetOpen(false);
  Fault fault = host_.Close(handle);
  if (fault == Fault::kNone) return std::nullopt;
  return Refusal(FileStep::kClosing, FileOperation::kRead, fault, isDevice_);
}

void InputFile::MarkEnded() {
  ended_ = true;
  marked_ = false;
  position_ = filled_ = 0;
}

bool InputFile::Refill() {
  if (ended_) return false;
  // A device is asked for one byte at a time, so that nothing is taken from
  // it before it is needed.
  std::size_t request = isDevice_ ? 1 : blockSize_;
  TransferResult got = host_.Read(handle_, block_, request);
  if (got.fault != Fault::kNone) {
    RaiseRunError(Refusal(FileStep::kReading, FileOperation::kRead, got.fault, isDevice_));
  }
  if (got.count == 0) {
    MarkEnded();
    return false;
  }
  position_ = 0;
  filled_ = got.count;
#if defined(__SSE2__)
  byWords_ = MarkComparesInUse() == MarkCompares::kWords;
#endif
  if (!isDevice_) MarkStops();
  return true;
}

// The block is looked at once, 64 bytes to a word of bits, so that finding
// the end of each line costs a few instructions rather than a scan. The byte
// before the block is a zero, so an LF at its front counts as unpaired, as the
// line rules see it: the CR it might follow was handed out with the block
// before. Done once a block, it is kept out of Peek, which runs once a line.
[[gnu::noinline]] void InputFile::MarkStops() {
  const char* bytes = block_;
  const std::size_t fullWords = filled_ / 64;
  MarkLineEnds(bytes, fullWords, stops_.get());
  // The rest of the block, and the end, in the last word.
  const std::uint64_t last = MarkLineEndsOfPart(bytes + 64 * fullWords, filled_ % 64);
  stops_[fullWords] = last | std::uint64_t{1} << (filled_ % 64);
  marked_ = true;
}

bool InputFile::Peek() {
  if (position_ == filled_ && !Refill()) return false;
  if (!isDevice_ && block_[position_] == kCtrlZ) {
    MarkEnded();
    return false;
  }
  return true;
}

void RaiseLineTooLong() { RaiseRunError(code::kIllegalFunctionCall); }

void InputFile::Append(std::string& line, const char* bytes, std::size_t count,
                       const TextSpace& textSpace) const {
  std::size_t size = line.size() + count;
  if (size > kMaxLineLength) {
    // Byte by byte the text memory would give out first if it is smaller.
    CheckRoom(textSpace, kMaxLineLength + 1, lines_);
    NoteFailure(FileStep::kReading, Fault::kNone, lines_);
    NoteWhat(code::kIllegalFunctionCall, "longer than 32766 bytes");
    RaiseLineTooLong();
  }
  CheckRoom(textSpace, size, lines_);
  WithMemory(code::kOutOfStringSpace, [&] { line.append(bytes, count); });
}

// The scan for the end of an ordinary run is the inner loop of the whole
// program: sixteen bytes a step where the processor allows, eight bytes a
// step in a word elsewhere, the table for the rest.
const char* InputFile::FindStopByte(const char* from, const char* end) const {
#if defined(__SSE2__)
  if (!byWords_) return FindStopByLanes(*search_, from, end);
#endif
  return FindStopByWords(*search_, from, end);
}

void InputFile::RaiseNoRoom(const TextSpace& textSpace, std::size_t size, long line) const {
  NoteFailure(FileStep::kReading, Fault::kNone, line);
  textSpace.Check(size);
  // Check raises: there is no room.
  RaiseRunError(code::kOutOfStringSpace);
}

void InputFile::RaisePastEnd() const {
  NoteFailure(FileStep::kReading, Fault::kNone, lines_);
  RaiseRunError(code::kInputPastEndOfFile);
}

std::string_view InputFile::ReadLineViewSlowly(const TextSpace& textSpace) {
  if (!Peek()) RaisePastEnd();
  // The common line lies whole in the block and ends in an LF, or in a CR
  // with its look-ahead byte in the block too: it is handed out where it
  // stands.
  const char* start = block_ + position_;
  const char* end = block_ + filled_;
  const char* stop = FindStopByte(start, end);
  std::size_t length = static_cast<std::size_t>(stop - start);
  bool endsHere = stop != end && (*stop == kLineFeed || (*stop == kReturn && end - stop >= 2));
  if (endsHere && length <= kMaxLineLength) {
    CheckRoom(textSpace, length, lines_ + 1);
    ++lines_;
    position_ += length + 1;
    if (*stop == kReturn && block_[position_] == kLineFeed) ++position_;
    return {start, length};
  }
  ReadLine(lineBuffer_, textSpace);
  return lineBuffer_;
}

void InputFile::ReadLine(std::string& line, const TextSpace& textSpace) {
  line.clear();
  if (!Peek()) RaisePastEnd();
  ++lines_;
  while (Peek()) {
    const char* start = block_ + position_;
    const char* end = block_ + filled_;
    const char* stop = FindStopByte(start, end);
    Append(line, start, static_cast<std::size_t>(stop - start), textSpace);
    position_ += static_cast<std::size_t>(stop - start);
    if (stop == end) continue;

    char byte = *stop;
    if (byte == kCtrlZ) {  // only a disk file's scan stops here
      MarkEnded();
      return;
    }
    ++position_;
    if (byte == kReturn) {
      // The one look-ahead of the line rules: an LF after the CR belongs to
      // the line end, any other byte stays at the front for the next read.
      if (Peek() && block_[position_] == kLineFeed) ++position_;
      return;
    }
    // Files written on Unix end their lines in LF alone.
    if (byte == kLineFeed) return;
    // What is left is a NUL, which is dropped.
  }
}

}  // namespace tagmix
