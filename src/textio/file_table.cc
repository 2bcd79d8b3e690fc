#include "textio/file_table.h"

#include <algorithm>
#include <cassert>

namespace tagmix {

namespace {

template <typename Predicate>
bool AnyOpen(const FileTable& files, Predicate matches) {
  for (int number = 1; number <= FileTable::kHighestNumber; ++number) {
    if (const OpenFile* file = files.Get(number); file != nullptr && matches(*file)) return true;
  }
  return false;
}

}  // namespace

bool FileTable::IsOpen(int number) const { return Get(number) != nullptr; }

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
  if (!IsProtected(identity)) protected_.push_back(identity);
}

bool FileTable::IsProtected(const FileIdentity& identity) const {
  return std::find(protected_.begin(), protected_.end(), identity) != protected_.end();
}

void FileTable::Close(int number) {
  if (!IsOpen(number)) return;
  // Taken out of the table first, so that the number is free even when
  // closing raises.
  std::unique_ptr<OpenFile> file = std::move(files_[static_cast<std::size_t>(number)]);
  file->Close();
}

void FileTable::CloseAll() {
  for (int number = 1; number <= kHighestNumber; ++number) Close(number);
}

}  // namespace tagmix
