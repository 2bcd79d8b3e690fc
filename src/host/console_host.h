#pragma once

#include <string_view>

#include "base/line_end.h"

namespace tagmix {

/// The console of the host: standard output, the keyboard behind standard
/// input, and the clock for a short wait. Output is never held back; a write
/// that fails is ignored, so none of these calls can fail a run.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  /// Writes the bytes to standard output as they are.
  virtual void WriteToConsole(std::string_view bytes) = 0;
  /// Writes the bytes to standard error: as they are when it is redirected,
  /// as the display shows the console's text when it is the display.
  virtual void WriteToStandardError(std::string_view bytes) = 0;
  /// The line end of console text, one choice of the host for the whole
  /// run: LF on POSIX, CR LF on Windows, as each system's own tools end the
  /// lines they print.
  virtual LineEnd ConsoleLineEnd() = 0;
  /// Whether standard output is the display (true) or redirected (false).
  virtual bool StandardOutputIsDisplay() = 0;
  /// Whether the display shows text in UTF-8 (true) or only in ASCII
  /// (false); asked only when standard output is the display.
  virtual bool DisplayTakesUtf8() = 0;
  /// Text columns of the display; 80 where the host has none.
  virtual int DisplayWidth() = 0;
  /// Whether standard input is the console (not redirected).
  virtual bool StandardInputIsConsole() = 0;
  /// Throws away keys typed ahead on the console.
  virtual void DiscardTypedKeys() = 0;
  /// Waits for one key press from the console, without echo.
  virtual void WaitForKey() = 0;
  /// Waits for about that many milliseconds.
  virtual void Pause(int milliseconds) = 0;
};

}  // namespace tagmix
