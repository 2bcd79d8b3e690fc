#include "textio/line_writer.h"

#include "base/run_error.h"
#include "textio/fault_codes.h"
#include "textio/full_path.h"
#include "textio/output_file.h"

namespace tagmix {

LineWriter::LineWriter(FileHost& host, FileTable& files, Console& console, std::size_t blockSize)
    : host_(host), files_(files), console_(console), blockSize_(blockSize) {}

std::string LineWriter::OutputPath(int number, const std::string& name) {
  if (name.empty()) RaiseRunError(code::kBadFileNameOrNumber);
  std::string fullPath = HostFullPath(name, host_);
  if (!FileTable::IsValidNumber(number)) RaiseRunError(code::kBadFileNameOrNumber);
  if (files_.IsOpen(number) || files_.IsPathOpen(fullPath)) {
    RaiseRunError(code::kFileAlreadyOpen);
  }
  // The same file by another spelling or through a link: caught before the
  // file system is asked to open anything for writing, so that it is never
  // cut off. A file read earlier in the run counts as open.
  if (std::optional<FileIdentity> identity = host_.IdentifyPath(fullPath);
      identity && (files_.IsIdentityOpen(*identity) || files_.IsProtected(*identity))) {
    RaiseRunError(code::kFileAlreadyOpen);
  }
  return fullPath;
}

void LineWriter::OpenOutputFile(int number, const std::string& name) {
  std::string fullPath = OutputPath(number, name);
  // The file's block is had before the file system is touched, so that a
  // lack of memory leaves an existing file as it was and creates none.
  std::unique_ptr<OutputFile> file = OutputFile::Make(host_, fullPath, blockSize_);
  if (!file) RaiseRunError(code::kOutOfMemory);

  OpenResult opened = host_.OpenForWriting(fullPath);
  bool existed = opened.fault != Fault::kFileNotFound;
  if (!existed) opened = host_.CreateNewFile(fullPath);
  if (!opened.ok()) {
    RaiseRunError(CodeForFault(FileOperation::kOpenForWriting, opened.fault, false));
  }
  // From here a failure closes the handle with the file.
  file->Attach(opened.handle);
  // Cut off at once rather than at the close: whatever happens later, the
  // file then holds only bytes written since this open.
  if (existed) {
    if (Fault fault = host_.Truncate(opened.handle); fault != Fault::kNone) {
      RaiseRunError(CodeForFault(FileOperation::kOpenForWriting, fault, false));
    }
  }
  files_.Put(number, std::move(file));
}

OutputFile& LineWriter::Writer(int number) {
  OpenFile* file = files_.Get(number);
  if (file == nullptr) RaiseRunError(code::kBadFileNameOrNumber);
  OutputFile* output = file->AsOutput();
  if (output == nullptr) RaiseRunError(code::kBadFileMode);
  return *output;
}

void LineWriter::WriteItem(int target, std::string_view text) {
  if (target == kConsoleTarget) {
    console_.WriteItem(text);
    return;
  }
  Writer(target).Write(text);
}

void LineWriter::WriteLine(int target, std::string_view text) {
  if (target == kConsoleTarget) {
    console_.WriteLine(text);
    return;
  }
  Writer(target).WriteLine(text);
}

void LineWriter::WriteLine(int target, std::initializer_list<std::string_view> items) {
  if (target == kConsoleTarget) {
    console_.WriteLine(items);
    return;
  }
  OutputFile& file = Writer(target);
  for (std::string_view item : items) file.Write(item);
  file.Write(kLineEnd);
}

}  // namespace tagmix
