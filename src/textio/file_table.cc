#include "textio/file_table.h"

#include <algorithm>
#include <cassert>

#include "base/out_of_memory.h"
#include "base/run_error.h"
#include "textio/device_names.h"
#include "textio/fault_codes.h"
#include "textio/full_path.h"

namespace tagmix {

namespace {

// A failure of an open that nothing nearer notes (the name rules, a file
// refused as one already open, a lack of memory) is told as the opening of
// the name: by its full path once it has one, else as it was given.
auto NotingOpening(const std::string& name, const std::string& fullPath,
                   const std::string& hostPath, FileStep step) {
  return [&name, &fullPath, &hostPath, step](FailureNote& note) {
    note.SetFile(fullPath.empty() ? name : fullPath, hostPath);
    note.SetStep(step, 0);
  };
}

template <typename Predicate>
bool AnyOpen(const FileTable& files, Predicate matches) {
  for (int number = 1; number <= FileTable::kHighestNumber; ++number) {
    if (const OpenFile* file = files.Get(number); file != nullptr && matches(*file)) return true;
  }
  return false;
}

}  // namespace

FileTable::FileTable(FileHost& host, std::size_t readBlockSize, std::size_t writeBlockSize,
                     LineEnd lineEnd)
    : host_(host),
      readBlockSize_(readBlockSize),
      writeBlockSize_(writeBlockSize),
      lineEnd_(lineEnd) {}

bool FileTable::IsOpen(int number) const { return Get(number) != nullptr; }

void FileTable::InputPath(int number, const std::string& name, const std::optional<Device>& device,
                          std::string& fullPath) const {
  fullPath = device ? std::string() : HostFullPath(name, host_);
  if (!IsValidNumber(number)) RaiseRunError(code::kBadFileNameOrNumber);
  if (IsOpen(number)) RaiseRunError(code::kFileAlreadyOpen);
  if (device && device->input == DeviceInput::kUnavailable) {
    RaiseRunError(code::kDeviceUnavailable);
  }
}

OpenResult FileTable::OpenReadable(const std::optional<Device>& device,
                                   const std::string& fullPath) {
  if (!device) return host_.OpenForReading(fullPath);
  assert(device->input != DeviceInput::kUnavailable && "refused before the host is asked");
  return device->input == DeviceInput::kStandardInput ? host_.OpenStandardInput()
                                                      : host_.OpenEmptyInput();
}

// A lack of memory for the names of a file being opened, or for its
// reader or writer, is a lack of memory for the file's state: 7.
InputFile& FileTable::OpenInput(int number, const std::string& name) {
  std::string fullPath;
  std::string hostPath;
  auto noting = NotingOpening(name, fullPath, hostPath, FileStep::kOpeningForReading);
  return WithNoteOnFailure(failure_, noting, [&]() -> InputFile& {
    return OpenNotedInput(number, name, fullPath, hostPath);
  });
}

InputFile& FileTable::OpenNotedInput(int number, const std::string& name, std::string& fullPath,
                                     std::string& hostPath) {
  if (name.empty()) RaiseRunError(code::kBadFileNameOrNumber);
  std::optional<Device> device = DeviceOfName(name);
  WithMemory(code::kOutOfMemory, [&] {
    InputPath(number, name, device, fullPath);
    if (!device) hostPath = host_.HostPathName(fullPath);
  });

  // The reader and its block are had before the host is asked to open
  // anything, so that a lack of memory leaves no handle open.
  std::unique_ptr<InputFile> file = WithMemory(code::kOutOfMemory, [&] {
    std::unique_ptr<InputFile> made = InputFile::Make(host_, fullPath, readBlockSize_);
    made->SetNote(failure_, hostPath, device ? name : std::string());
    return made;
  });
  OpenResult opened = OpenReadable(device, file->fullPath());
  if (!opened.ok()) {
    RaiseRunError(file->Refusal(FileStep::kOpeningForReading, FileOperation::kOpenForReading,
                                opened.fault, device.has_value()));
  }
  // From here a failure closes the handle with the file.
  file->Attach(opened.handle);
  file->DetectDevice();
  // Nothing this run has read may be overwritten by its output, even after
  // the reader is closed.
  if (std::optional<FileIdentity> identity = file->identity(); identity && !file->isDevice()) {
    Protect(*identity);
  }
  InputFile& input = *file;
  Put(number, std::move(file));
  return input;
}

void FileTable::OutputPath(int number, const std::string& name, std::string& fullPath,
                           std::string& hostPath) const {
  if (name.empty()) RaiseRunError(code::kBadFileNameOrNumber);
  fullPath = HostFullPath(name, host_);
  // Had first: a file refused as one already open is named by it too.
  hostPath = host_.HostPathName(fullPath);
  if (!IsValidNumber(number)) RaiseRunError(code::kBadFileNameOrNumber);
  if (IsOpen(number) || IsPathOpen(fullPath)) RaiseRunError(code::kFileAlreadyOpen);
  // The same file by another spelling or through a link: caught before the
  // file system is asked to open anything for writing, so that it is never
  // cut off. A file read earlier in the run counts as open.
  if (std::optional<FileIdentity> identity = host_.IdentifyPath(fullPath);
      identity && (IsIdentityOpen(*identity) || IsProtected(*identity))) {
    RaiseRunError(code::kFileAlreadyOpen);
  }
}

OutputFile& FileTable::OpenOutput(int number, const std::string& name) {
  std::string fullPath;
  std::string hostPath;
  auto noting = NotingOpening(name, fullPath, hostPath, FileStep::kOpeningForWriting);
  return WithNoteOnFailure(failure_, noting, [&]() -> OutputFile& {
    return OpenNotedOutput(number, name, fullPath, hostPath);
  });
}

OutputFile& FileTable::OpenNotedOutput(int number, const std::string& name, std::string& fullPath,
                                       std::string& hostPath) {
  WithMemory(code::kOutOfMemory, [&] { OutputPath(number, name, fullPath, hostPath); });
  // The file's block is had before the file system is touched, so that a
  // lack of memory leaves an existing file as it was and creates none.
  std::unique_ptr<OutputFile> file = WithMemory(code::kOutOfMemory, [&] {
    std::unique_ptr<OutputFile> made = OutputFile::Make(host_, fullPath, writeBlockSize_, lineEnd_);
    made->SetNote(failure_, hostPath);
    return made;
  });

  OpenResult opened = host_.OpenForWriting(file->fullPath());
  bool existed = opened.fault != Fault::kFileNotFound;
  if (!existed) opened = host_.CreateNewFile(file->fullPath());
  if (!opened.ok()) {
    RaiseRunError(file->Refusal(existed ? FileStep::kOpeningForWriting : FileStep::kCreating,
                                FileOperation::kOpenForWriting, opened.fault, false));
  }
  // From here a failure closes the handle with the file.
  file->Attach(opened.handle, opened.unlocked);
  // Cut off at once rather than at the close: whatever happens later, the
  // file then holds only bytes written since this open.
  if (existed) {
    if (Fault fault = host_.Truncate(opened.handle); fault != Fault::kNone) {
      RaiseRunError(
          file->Refusal(FileStep::kCuttingOff, FileOperation::kOpenForWriting, fault, false));
    }
  }
  OutputFile& output = *file;
  Put(number, std::move(file));
  return output;
}

InputFile& FileTable::Input(int number) const {
  OpenFile* file = Get(number);
  if (file == nullptr) RaiseRunError(code::kBadFileNameOrNumber);
  InputFile* input = file->AsInput();
  if (input == nullptr) RaiseRunError(code::kBadFileMode);
  return *input;
}

OutputFile& FileTable::Output(int number) const {
  OpenFile* file = Get(number);
  if (file == nullptr) RaiseRunError(code::kBadFileNameOrNumber);
  OutputFile* output = file->AsOutput();
  if (output == nullptr) RaiseRunError(code::kBadFileMode);
  return *output;
}

void FileTable::Put(int number, std::unique_ptr<OpenFile> file) {
  assert(IsValidNumber(number) && !IsOpen(number) && "Put needs a free, valid number");
  files_[static_cast<std::size_t>(number)] = std::move(file);
}

bool FileTable::IsPathOpen(const std::string& fullPath) const {
  return AnyOpen(*this, [&](const OpenFile& file) { return file.fullPath() == fullPath; });
}

bool FileTable::IsIdentityOpen(const FileIdentity& identity) const {
  return AnyOpen(*this, [&](const OpenFile& file) { return file.identity() == identity; });
}

void FileTable::Protect(const FileIdentity& identity) {
  if (!IsProtected(identity)) {
    WithMemory(code::kOutOfMemory, [&] { protected_.push_back(identity); });
  }
}

bool FileTable::IsProtected(const FileIdentity& identity) const {
  return std::find(protected_.begin(), protected_.end(), identity) != protected_.end();
}

std::optional<ErrorCode> FileTable::CloseNumber(int number) {
  if (!IsOpen(number)) return std::nullopt;
  // Taken out of the table first, so that the number is free whatever the
  // close gives.
  std::unique_ptr<OpenFile> file = std::move(files_[static_cast<std::size_t>(number)]);
  return file->Close();
}

void FileTable::Close(int number) {
  if (std::optional<ErrorCode> failure = CloseNumber(number)) RaiseRunError(*failure);
}

std::optional<CloseFailure> FileTable::CloseAll() {
  for (int number = 1; number <= kHighestNumber; ++number) {
    if (std::optional<ErrorCode> failure = CloseNumber(number)) {
      return CloseFailure{number, *failure};
    }
  }
  return std::nullopt;
}

void FileTable::CloseAllQuietly() {
  for (int number = 1; number <= kHighestNumber; ++number) {
    if (OpenFile* file = Get(number); file != nullptr) file->StopNoting();
    // Ignored: the failure that ended the run is the one reported.
    static_cast<void>(CloseNumber(number));
  }
}

}  // namespace tagmix
