#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tagmix::windows {

/// Bytes of that code page as the system's UTF-16.
std::wstring Widen(std::string_view bytes, UINT codePage, DWORD flags = 0);
/// UTF-16 as bytes of that code page.
std::string Narrow(std::wstring_view text, UINT codePage);

/// A text the system writes into a buffer: `ask(buffer, size)` returns its
/// length without the NUL, or the size it needs when the buffer is too small,
/// or 0 on failure. The buffer starts small and grows as asked; some systems
/// (wine) mishandle buffers of 32,768 characters, the longest path.
template <typename Ask>
std::optional<std::wstring> SystemText(Ask ask) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ask(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return std::nullopt;
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length + 1);
  }
}

}  // namespace tagmix::windows
