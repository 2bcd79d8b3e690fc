/*
 * Serves line reads by file number. Open checks name and number, gets a handle from the host,
 * wraps it in an InputFile and hands that to the FileTable. The read calls find the number again
 * through Reader and leave the line rules to the InputFile, so no per-file state is kept here.
 */
#include "textio/line_reader.h"

#include "base/run_error.h"
#include "textio/fault_codes.h"
#include "textio/full_path.h"
#include "textio/input_file.h"

namespace tagmix {

LineReader::LineReader(FileHost& host, FileTable& files, TextSpace& textSpace,
                       std::size_t blockSize)
    : host_(host), files_(files), textSpace_(textSpace), blockSize_(blockSize) {}

std::string LineReader::InputPath(int number, const std::string& name,
                                  const std::optional<std::string>& device) {
  // Runs before the number checks so that a bad name is reported ahead of a bad number.
  std::string fullPath = device ? std::string() : HostFullPath(name, host_);
  if (!FileTable::IsValidNumber(number)) RaiseRunError(code::kBadFileNameOrNumber);
  if (files_.IsOpen(number)) RaiseRunError(code::kFileAlreadyOpen);
  // An empty optional equals no string, so a disk file passes.
  if (device == "PIPE") RaiseRunError(code::kDeviceUnavailable);
  return fullPath;
}

void LineReader::Open(int number, const std::string& name) {
  if (name.empty()) RaiseRunError(code::kBadFileNameOrNumber);
  std::optional<std::string> device = DeviceFormName(name);
  std::string fullPath = InputPath(number, name, device);

  OpenResult opened = device ? host_.OpenDevice(*device) : host_.OpenForReading(fullPath);
  if (!opened.ok()) {
    RaiseRunError(CodeForFault(FileOperation::kOpenForReading, opened.fault, device.has_value()));
  }
  std::unique_ptr<InputFile> file = InputFile::Make(host_, opened.handle, fullPath, blockSize_);
  if (!file) {
    // No InputFile owns the handle yet, so it has to be closed by hand before the raise.
    host_.Close(opened.handle);
    RaiseRunError(code::kOutOfMemory);
  }
  // A failure here closes the handle with the file.
  file->DetectDevice();
  // Nothing this run has read may be overwritten by its output, even after
  // the reader is closed.
  if (std::optional<FileIdentity> identity = file->identity(); identity && !file->isDevice()) {
    files_.Protect(*identity);
  }
  // Comes last, so that a failure in a step above leaves the number free.
  files_.Put(number, std::move(file));
}

InputFile& LineReader::Reader(int number) {
  OpenFile* file = files_.Get(number);
  if (file == nullptr) RaiseRunError(code::kBadFileNameOrNumber);
  InputFile* input = file->AsInput();
  // The number is open but belongs to a writer, which gets a different code from a number that is
  // not open.
  if (input == nullptr) RaiseRunError(code::kBadFileMode);
  return *input;
}

void LineReader::ReadLine(int number, std::string& line) {
  Reader(number).ReadLine(line, textSpace_);
}

std::string LineReader::ReadLine(int number) {
  std::string line;
  ReadLine(number, line);
  return line;
}

std::string_view LineReader::ReadLineView(int number) {
  return Reader(number).ReadLineView(textSpace_);
}

bool LineReader::AtEnd(int number) { return Reader(number).AtEnd(); }

void LineReader::Close(int number) { files_.Close(number); }

void LineReader::CloseAllFiles() { files_.CloseAll(); }

}  // namespace tagmix
