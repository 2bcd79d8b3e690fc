/*
 * Converts text between a code page and UTF-16 with two system calls each way, one to measure and
 * one to fill.
 */
#include "host/windows/wide_text.h"

namespace tagmix::windows {

std::wstring Widen(std::string_view bytes, UINT codePage, DWORD flags) {
  // The system call rejects a length of zero, so empty text is answered here.
  if (bytes.empty()) return std::wstring();
  int size = static_cast<int>(bytes.size());
  // With an explicit length the count includes no terminating NUL.
  int wide = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), wide);
  return text;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int narrow = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(narrow), '\0');
  ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), narrow, nullptr, nullptr);
  return bytes;
}

}  // namespace tagmix::windows
