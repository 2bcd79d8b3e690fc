#include "textio/file_table.h"

#include <algorithm>
#include <cassert>

namespace tagmix {

bool FileTable::IsOpen(int number) const { return Get(number) != nullptr; }

void FileTable::Put(int number, std::unique_ptr<OpenFile> file) {
  assert(IsValidNumber(number) && !IsOpen(number) && "Put needs a free, valid number");
  files_[static_cast<std::size_t>(number)] = std::move(file);
}

bool FileTable::IsPathOpen(const std::string& fullPath) const {
  for (int number = 1; number <= kHighestNumber; ++number) {
    if (const OpenFile* file = Get(number); file != nullptr && file->fullPath() == fullPath) {
      return true;
    }
  }
  return false;
}

bool FileTable::IsIdentityOpen(const FileIdentity& identity) const {
  for (int number = 1; number <= kHighestNumber; ++number) {
    if (const OpenFile* file = Get(number); file != nullptr && file->identity() == identity) {
      return true;
    }
  }
  return false;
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
