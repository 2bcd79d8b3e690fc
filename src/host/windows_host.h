#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/drive_table.h"
#include "host/drive_variables.h"
#include "host/host.h"

namespace tagmix {

/// The host on Windows, through the Win32 API alone. The DOS view it gives
/// is the system's own: the drives are the real drive letters, the current
/// drive and directory are the process's, another drive's current directory
/// is the one the system keeps for it, and names are matched by the file
/// system, which is blind to letter case. A drive of the drive map
/// (TAGMIX_DRIVE_X) replaces the real drive of its letter; its directory is
/// found by its full path, and told among the working directory and those
/// above it by its volume serial number and file index, so that a directory
/// of any length that the system opens is a drive.
///
/// Every file is opened through its "\\?\" full path, so that a component
/// such as NUL, CON or COM3 is an ordinary file name, never a device, and no
/// length limit of the system applies. Names from the command line pass from
/// bytes to the system's UTF-16 through the OEM code page, as a DOS program's
/// do; the command line becomes those bytes with no best-fit look-alike, a
/// character that the code page lacks becoming "?", which no name may hold.
/// The components of the working directory, which the host hands out
/// itself, are kept exactly as the system gave them.
///
/// Inputs are opened sharing reading, writing and deleting with every other
/// program; the output is opened sharing reading only, so that a second run
/// at once is refused with a sharing violation. A file's identity is its
/// volume serial number and file index.
///
/// Building one turns off the system's critical-error and open-file message
/// boxes for the process, so that no failure ever asks the user. Building one
/// takes no memory from the heap: the facts (the command tail, the drive map,
/// the working directory) are gathered at the first call that needs them,
/// which in a run is Facts(), after the start-up check has taken its reserve.
///
/// A call that runs out of memory raises RunError 7 ("Out of memory"), with
/// no handle left open by it: paths are built, and room for the handle is
/// made, before the system opens anything. The console verbs never allocate
/// and never raise.
class WindowsHost final : public Host {
 public:
  /// Takes the command line and the drive map from the process.
  WindowsHost() noexcept;
  /// The same with the drive map given. Its directories are resolved, and
  /// the working directory taken, once, with the other facts.
  explicit WindowsHost(std::vector<DriveVariable> driveMap) noexcept;
  /// The same with the command line given too, in place of the process's;
  /// it must outlive the host.
  WindowsHost(const wchar_t* commandLine, std::vector<DriveVariable> driveMap) noexcept;
  /// Gives every console put into raw mode its old mode back, closes what
  /// is still open.
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  /// The command tail is the command line after the program's name, skipped
  /// by the system's quoting rule, blanks and quotes as typed, in the OEM
  /// code page; the system version is DOS 5.50, which Windows gives DOS
  /// programs; the text memory kTextMemoryLimit. Gathered at the first
  /// call, which raises 7 when gathering runs out of memory.
  const HostFacts& Facts() const override;

  /// On the display: the display text as DisplayForm shows it, with
  /// WriteConsoleW, in pieces through a fixed buffer. Redirected: the bytes
  /// unchanged, with WriteFile (never through the C runtime's text mode). A
  /// refused write is dropped.
  void WriteToConsole(std::string_view bytes) override;
  void WriteToStandardError(std::string_view bytes) override;
  /// CR LF, as Windows programs end the lines they print.
  LineEnd ConsoleLineEnd() override;
  /// Whether standard output is a console (GetConsoleMode succeeds on it),
  /// as it was when the host was built: asked once.
  bool StandardOutputIsDisplay() override;
  /// Always: the host writes the display text to the console in UTF-16.
  bool DisplayTakesUtf8() override;
  /// The buffer width of the console of standard output, or when that is
  /// redirected, of the process's console; 80 without one. Asked once.
  int DisplayWidth() override;
  /// Whether standard input is a console.
  bool StandardInputIsConsole() override;
  void DiscardTypedKeys() override;
  /// Reads one key press from a console, or one byte from a redirected
  /// standard input; the end of the input or a refusal ends the wait.
  void WaitForKey() override;
  void Pause(int milliseconds) override;

  /// The letter of the working directory's drive, or of the mapped drive
  /// that holds it. When the run cannot say (Facts), 'C'.
  char CurrentDrive() override;
  /// A mapped drive's from the drive map; the current drive's from the
  /// working directory; another drive's the one the system keeps for it.
  /// None for a letter with no drive. Components as the system has them.
  std::optional<std::string> CurrentDirectory(char drive) override;

  /// A path on a letter with no drive: kPathNotFound. A directory:
  /// kAccessDenied.
  OpenResult OpenForReading(const std::string& fullPath) override;
  /// A duplicate of the standard input handle.
  OpenResult OpenStandardInput() override;
  /// Opens nothing: the handle stands for a character device that never
  /// gives a byte.
  OpenResult OpenEmptyInput() override;
  /// A file with the read-only attribute, and a directory, are refused with
  /// kAccessDenied before anything is opened (the host checks the attribute
  /// itself, for systems that let an administrator write anyway).
  OpenResult OpenForWriting(const std::string& fullPath) override;
  /// A file created since it was found missing (another run racing this
  /// one) is opened as OpenForWriting opens it, meeting that run's sharing
  /// mode, and cut off; anything else already there: kAccessDenied.
  OpenResult CreateNewFile(const std::string& fullPath) override;
  /// Cuts a disk file to length 0; a device or pipe has nothing to cut.
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  /// Hands on what the system did not take until all is written; a write
  /// that takes nothing is kDiskFull.
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  /// Refused: an output is opened sharing nothing but reading, so no other
  /// program writes it meanwhile, and no open says it is unlocked.
  TransferResult ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                          std::size_t capacity) override;
  /// FlushFileBuffers on a disk file; nothing on a device or a pipe.
  Fault Flush(Handle handle) override;
  Fault Close(Handle handle) override;
  bool IsCharacterDevice(Handle handle) override;
  /// On a console: no line editing and no echo; Ctrl-C still ends the run.
  Fault SetRawMode(Handle handle) override;
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override;
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override;
  std::string HostPathName(const std::string& fullPath) override;
  std::string_view SystemErrorText(int systemError, std::span<char> buffer) override;

  /// What the console shows for the display text, which is UTF-8 and spells
  /// each byte of a name that is not shown as itself by its code page 437
  /// glyph: that glyph becomes the one the OEM code page has for the same
  /// byte (with code page 437 it stays), so that a name shows as it was
  /// typed. Every other character stays. One UTF-16 unit per character.
  /// (WriteToConsole shows the same, piece by piece, without the heap.)
  std::wstring DisplayForm(std::string_view text) const;

 private:
  /// What a Handle of this host stands for: the system's handle, or a device
  /// that reads nothing, and the console mode to give back at its close.
  struct OpenHandle;
  /// A host path, "\\?\" form, or the fault that stops it.
  struct HostPath;

  using Respelling = std::pair<wchar_t, wchar_t>;

  /// Asks whether standard output is a console, and learns the glyphs that
  /// the OEM code page shows otherwise than code page 437.
  void SetUpConsole();

  /// The facts gathered, if they are not yet; then the drive table.
  const DriveTable& Drives() const;
  void GatherFacts() const;
  HostPath HostPathOf(const std::string& fullPath) const;
  /// HostPathOf, and when it leads somewhere a slot for the handle in `slot`.
  HostPath PathAndSlot(const std::string& fullPath, Handle& slot);
  /// Writes console text to a standard handle: as the display shows it, or
  /// the bytes as they are.
  void WriteText(void* handle, bool isDisplay, std::string_view bytes) const;
  std::optional<std::string> GivenDirectory(char drive);
  OpenHandle* Find(Handle handle);
  /// The first character of the display text as the console shows it, and
  /// the bytes it took.
  std::pair<wchar_t, std::size_t> NextShown(std::string_view text) const;
  /// A slot for the next handle, made before the system opens anything, so
  /// that running out of memory for it leaves no system handle open.
  Handle FreeSlot();
  /// Puts an open system handle into a slot that FreeSlot gave.
  Handle Keep(Handle slot, void* systemHandle, bool silent);

  const wchar_t* commandLine_ = nullptr;  // the process's when none
  std::optional<std::vector<DriveVariable>> driveMap_;
  // Gathered at the first call that needs them; no memory is taken before.
  mutable bool gathered_ = false;
  mutable HostFacts facts_;
  mutable DriveTable drives_;
  mutable char ownDrive_ = 'C';
  /// The current directory handed out for each drive, by component: a full
  /// path that begins with these spells them as the system gave them.
  mutable std::array<std::vector<std::string>, 26> givenDirectories_;
  std::vector<OpenHandle> files_;
  /// The code page 437 glyphs that the OEM code page shows otherwise, each
  /// with the OEM glyph for its byte, by the first; the first
  /// respelledCount_ are in use. Fixed, so the console needs no heap.
  std::array<Respelling, 256> respelled_{};
  std::size_t respelledCount_ = 0;
  std::optional<int> displayWidth_;
  bool outputIsDisplay_ = false;
};

}  // namespace tagmix
