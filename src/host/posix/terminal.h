#pragma once

#include <termios.h>

#include <optional>

namespace tagmix::posix {

/// Input as a DOS device in raw mode gives it: bytes pass unchanged and
/// unechoed, one at a time. Unlike cfmakeraw this leaves output processing,
/// the character size and the break handling alone, and keeps the signal keys
/// unless asked, so that Ctrl-C still ends a run that reads the keyboard.
void MakeRawInput(termios& modes, bool keepSignalKeys);

/// tcsetattr, at once, retried when interrupted.
int SetModesRetrying(int fd, const termios& modes);

/// Keeps a terminal's settings before they are changed to `raw`, for the
/// owner (the host, or one wait for a key) that changes them; false when the
/// table of kept settings is full, and the terminal must then stay as it is.
/// A terminal kept already for that owner stays kept as it was.
bool SaveTerminal(const void* owner, int fd, const termios& modes, const termios& raw);

/// Gives back the settings kept for the handle (every handle when `fd` is
/// negative) that this owner changed.
void RestoreTerminals(const void* owner, int fd);

/// Gives back every kept setting, whoever changed it, and keeps them: what a
/// signal handler may do (async-signal-safe, no memory from the heap).
void RestoreEveryTerminalFromSignal();

/// Switches every kept terminal to the settings this process gave it again,
/// as a signal handler may (after a stop).
void ReapplyEveryRawModeFromSignal();

/// The columns of standard output if it is a terminal, else of the
/// controlling terminal, else 80.
int AskDisplayWidth();

/// Whether the character set of the locale the environment names is UTF-8.
/// The environment's locale is taken only for the question: the rest of the
/// run keeps the "C" locale it started in.
bool AskLocaleIsUtf8();

}  // namespace tagmix::posix
