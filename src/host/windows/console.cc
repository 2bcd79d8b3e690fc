// The Windows host's console verbs: standard output and input, and the
// glyphs the display shows.

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/windows/transfers.h"
#include "host/windows_host.h"

namespace tagmix {

namespace {

constexpr int kFallbackWidth = 80;

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

std::optional<int> ColumnsOf(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (!::GetConsoleScreenBufferInfo(handle, &information) || information.dwSize.X <= 0) {
    return std::nullopt;
  }
  return static_cast<int>(information.dwSize.X);
}

int AskDisplayWidth() {
  if (std::optional<int> columns = ColumnsOf(::GetStdHandle(STD_OUTPUT_HANDLE))) return *columns;
  HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return kFallbackWidth;
  std::optional<int> columns = ColumnsOf(console);
  ::CloseHandle(console);
  return columns.value_or(kFallbackWidth);
}

}  // namespace

void WindowsHost::SetUpConsole() {
  // Asked once, here, and not at each write: each question is a round trip
  // to the console (under wine, to its server), and a run writes to the
  // console for every area it reports.
  outputIsDisplay_ = IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
  // The display text spells each shown byte as its code page 437 glyph; the
  // console shows the glyph that the OEM code page has for that byte.
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    wchar_t board = 0;
    wchar_t oem = 0;
    bool shown = byte < 32 || byte > 126;
    if (shown && byte != 0 &&
        ::MultiByteToWideChar(437, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &c, 1, &board, 1) ==
            1 &&
        ::MultiByteToWideChar(CP_OEMCP, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &c, 1, &oem, 1) ==
            1 &&
        board != oem) {
      respelled_[respelledCount_++] = {board, oem};
    }
  }
  std::sort(respelled_.begin(), respelled_.begin() + static_cast<std::ptrdiff_t>(respelledCount_));
}

// One UTF-8 sequence of the display text at the start of `text`: its code
// unit and its length. The console's display text holds nothing outside the
// Basic Multilingual Plane; anything else, or a broken sequence, is one "?".
std::pair<wchar_t, std::size_t> WindowsHost::NextShown(std::string_view text) const {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continues = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned lead = byte(0);
  std::uint32_t point = L'?';
  std::size_t length = 1;
  if (lead < 0x80) {
    point = lead;
  } else if ((lead & 0xE0) == 0xC0 && continues(1)) {
    point = ((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    length = 2;
  } else if ((lead & 0xF0) == 0xE0 && continues(1) && continues(2)) {
    point = ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    length = 3;
  }
  auto last = respelled_.begin() + static_cast<std::ptrdiff_t>(respelledCount_);
  auto found =
      std::lower_bound(respelled_.begin(), last, Respelling{static_cast<wchar_t>(point), 0});
  if (found != last && found->first == static_cast<wchar_t>(point)) {
    point = found->second;
  }
  return {static_cast<wchar_t>(point), length};
}

std::wstring WindowsHost::DisplayForm(std::string_view text) const {
  std::wstring shown;
  while (!text.empty()) {
    auto [unit, length] = NextShown(text);
    shown += unit;
    text.remove_prefix(length);
  }
  return shown;
}

void WindowsHost::WriteToConsole(std::string_view bytes) {
  WriteText(::GetStdHandle(STD_OUTPUT_HANDLE), outputIsDisplay_, bytes);
}

void WindowsHost::WriteToStandardError(std::string_view bytes) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  WriteText(error, IsConsole(error), bytes);
}

void WindowsHost::WriteText(void* handle, bool isDisplay, std::string_view bytes) const {
  HANDLE output = static_cast<HANDLE>(handle);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  if (!isDisplay) {
    // The console never fails a run: what it refuses is dropped.
    static_cast<void>(windows::WriteAll(output, bytes.data(), bytes.size()));
    return;
  }
  // In pieces through a fixed buffer: the console never allocates.
  std::array<wchar_t, 512> shown;
  while (!bytes.empty()) {
    std::size_t count = 0;
    while (!bytes.empty() && count < shown.size()) {
      auto [unit, length] = NextShown(bytes);
      shown[count++] = unit;
      bytes.remove_prefix(length);
    }
    for (std::size_t done = 0; done < count;) {
      DWORD written = 0;
      if (!::WriteConsoleW(output, shown.data() + done, static_cast<DWORD>(count - done), &written,
                           nullptr) ||
          written == 0) {
        return;  // The console never fails a run.
      }
      done += written;
    }
  }
}

// Windows programs, and the console itself, end the lines they print in CR LF.
LineEnd WindowsHost::ConsoleLineEnd() { return LineEnd::kCrLf; }

bool WindowsHost::StandardOutputIsDisplay() { return outputIsDisplay_; }

bool WindowsHost::DisplayTakesUtf8() { return true; }

int WindowsHost::DisplayWidth() {
  if (!displayWidth_) displayWidth_ = AskDisplayWidth();
  return *displayWidth_;
}

bool WindowsHost::StandardInputIsConsole() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

void WindowsHost::DiscardTypedKeys() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) ::FlushConsoleInputBuffer(input);
}

void WindowsHost::WaitForKey() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  if (!IsConsole(input)) {
    char key;
    DWORD got = 0;
    ::ReadFile(input, &key, 1, &got, nullptr);
    return;
  }
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

void WindowsHost::Pause(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace tagmix
