#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/drive_table.h"
#include "host/drive_variables.h"
#include "host/host.h"

namespace tagmix {

namespace posix {
struct OpenRequest;
}  // namespace posix

/// The host on a POSIX system. The DOS view it gives has its own drive, C:,
/// whose root is the host's root directory and whose current directory is
/// the process's working directory, and the drives of the drive map
/// (TAGMIX_DRIVE_X=DIR), each the host directory DIR; a mapped C: replaces
/// the host's own. Which drive is current is decided once, at start, by the
/// DriveTable. A mapped drive whose directory was missing or no directory at
/// start is not ready: every open on it fails with kNotReady. Any other drive
/// letter is a drive the host does not have.
///
/// Full paths ("C:\BBS\AREAS.BBS", "\" or "/" between components) are matched
/// component by component against the host's directories without regard to
/// ASCII letter case: an entry spelled exactly as the component wins,
/// otherwise the first entry in byte order that differs only in case. A final
/// component that matches nothing is created with the name as given. A path
/// on another drive, or one that is not absolute, leads nowhere: an open
/// fails with kPathNotFound.
///
/// Building one first maps the stack that the deepest path of a run needs, so
/// that under a limit on the address space (ulimit -v) the stack never has to
/// grow later, when a failed allocation is thrown and reported; where even that
/// cannot be had, the first call of Facts() raises RunError 7, as for a lack of
/// memory while gathering them, and the run stops at start with "Out of
/// memory". It then opens the null device on each of the standard handles 0, 1
/// and 2 that is closed, before anything else is opened, so that no file of the
/// run is ever given a standard handle's number: the run then sees a redirected
/// console that discards its output. When the null device cannot be opened, the
/// facts say that a standard handle is closed, and the run stops at start. It
/// also ignores SIGPIPE and SIGXFSZ for the whole process, so that a broken
/// pipe or the file-size limit shows up as a refused write instead of ending
/// the process. Building one takes no memory from the heap: the facts (the
/// drive map, the working directory, the command tail) are gathered at the
/// first call that needs them, which in a run is Facts(), after the start-up
/// check has taken its reserve.
///
/// A call that runs out of memory raises RunError 7 ("Out of memory"); only
/// the file verbs and the current directory allocate. The console verbs never
/// allocate and never raise.
class PosixHost final : public Host {
 public:
  /// Takes the process's arguments, argv[0] the program's name, which must
  /// outlive the host; the drive map is read from the environment.
  PosixHost(int argc, char** argv) noexcept;
  /// The same with the drive map given. Its directories are resolved, and
  /// the working directory taken, once, with the other facts.
  PosixHost(int argc, char** argv, std::vector<DriveVariable> driveMap) noexcept;
  /// Gives every terminal put into raw mode its old settings back.
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  /// The command tail is the arguments after the program's name joined with
  /// one blank each; the system version is always DOS 5.0 and the text memory
  /// kTextMemoryLimit. Gathered at the first call, which raises 7 when
  /// gathering runs out of memory.
  const HostFacts& Facts() const override;

  /// Writes all bytes to standard output; a refused write is dropped.
  void WriteToConsole(std::string_view bytes) override;
  void WriteToStandardError(std::string_view bytes) override;
  /// LF, as Unix tools end the lines they read.
  LineEnd ConsoleLineEnd() override;
  /// Whether standard output is a terminal.
  bool StandardOutputIsDisplay() override;
  /// Whether the character set of the locale the environment names
  /// (LC_ALL, LC_CTYPE, LANG) is UTF-8. Asked once; the program's own locale
  /// stays "C".
  bool DisplayTakesUtf8() override;
  /// The columns of standard output if it is a terminal, else of the
  /// controlling terminal, else 80. Asked once; later calls repeat the answer.
  int DisplayWidth() override;
  /// Whether standard input is a terminal.
  bool StandardInputIsConsole() override;
  /// Throws away input typed ahead on a terminal; nothing otherwise.
  void DiscardTypedKeys() override;
  /// Reads one byte of standard input, a terminal without echo and line
  /// editing while it waits, its settings put back after the key, and if a
  /// signal ends the process during the wait, as for SetRawMode. The end of
  /// the input or a refusal ends the wait.
  void WaitForKey() override;
  void Pause(int milliseconds) override;

  /// The drive the DriveTable made current; 'C' when there is none (the run
  /// then stops at start).
  char CurrentDrive() override;
  /// For a mapped drive, what the DriveTable says. For the host's own C:,
  /// the working directory's components exactly as the host has them, "\"
  /// separated from the root ("\home\sysop\My BBS"), or none when the working
  /// directory cannot be had (removed). None for any other drive.
  std::optional<std::string> CurrentDirectory(char drive) override;

  /// Every open walks its path one folder at a time, each opened from the
  /// one before it, so that a folder swapped for a link on the way is met as
  /// that link. It follows the links of the path as the system would, but
  /// refuses with kAccessDenied a link in a folder that anyone but the run's
  /// user and the folder's owner may write (its group or other write bit
  /// set, sticky or not: /tmp, a board folder root:bbs 2775), unless the link
  /// belongs to the user the run runs as or to the folder's owner: the rule
  /// of the system's protected_symlinks, whatever the system is set to, and
  /// beyond the sticky folders it covers. The directories of the drive map
  /// are found the same way at start; one reached only through a refused
  /// link makes a drive every open on which is refused.
  ///
  /// Never waits: a FIFO without a writer is an input that ends at once, one
  /// with a writer is read as it comes. Never locks. Refused with
  /// kAccessDenied: a directory, a character device that is no terminal
  /// (/dev/zero, /dev/null: an input that never ends or means nothing), and
  /// a file of the kernel's procfs or sysfs, judged by the opened handle
  /// (/proc/kmsg shows as an empty regular file and waits forever). A
  /// regular file that another program holds under a write lock (a classic
  /// or an open-file-description fcntl lock) is refused with kLockViolation.
  /// The permissions of each regular file or FIFO open for reading bound
  /// those of the files opened for writing while it is open (below).
  OpenResult OpenForReading(const std::string& fullPath) override;
  /// A duplicate of standard input's descriptor.
  OpenResult OpenStandardInput() override;
  /// The null device, opened for reading.
  OpenResult OpenEmptyInput() override;
  /// Neither re-creates nor cuts the file: its content and owner stay. Refused
  /// with kAccessDenied before anything is opened: a regular file with none
  /// of its write permission bits set, which counts as read-only even where
  /// the system would allow the write (as for root); a directory; and, itself
  /// or at the end of its links, anything that is neither a regular file nor
  /// a character device (a FIFO, a socket, a block device). Refused with
  /// kAccessDenied once opened, before anything is changed: a terminal; and,
  /// in a folder others may write (above), a regular file that belongs to
  /// none of the run's user, the folder's owner and the owner of the regular
  /// file open for reading (the control file), or that has more than one
  /// hard link (the rules of the system's protected_regular and
  /// protected_hardlinks). A regular file is then locked for this handle
  /// alone, exclusively and without waiting (an open-file-description lock,
  /// which classic fcntl locks meet); held by another program, it is refused
  /// with kLockViolation and left as it was. On a file system without locks
  /// it is written unlocked, and the result says so. Then, where this user may (the superuser gives
  /// both, another user the group, if it is one of theirs), it gets the owner
  /// and group of the last regular file opened for reading that is still
  /// open, unless it has more than one hard link; where it may not, it keeps
  /// them. Last, a regular file loses the group and other permission bits
  /// that a regular file or FIFO open for reading lacks (the board's control file may
  /// hold passwords), and its group bits where its group is not that file's;
  /// where this user may not change them, kAccessDenied and the file is left
  /// as it was.
  OpenResult OpenForWriting(const std::string& fullPath) override;
  /// Creates the file with mode 0666 less the umask, less the group and other
  /// bits that a regular file or FIFO open for reading lacks, locked, given its owner
  /// and narrowed as above. When a
  /// file of that name has been created since it was found missing (another
  /// run racing this one), it is opened as OpenForWriting opens it and cut
  /// off. Anything else already there (a directory, a dangling link) is never
  /// touched: kAccessDenied. No room for the entry: kDirectoryFull. A file it
  /// made but could not lock, another run having opened it first, has its
  /// directory synced before the refusal: that run found the file there and
  /// would sync no directory.
  OpenResult CreateNewFile(const std::string& fullPath) override;
  /// Cuts a regular file to length 0 and puts the next write at its start.
  /// A handle that is no regular file (a device, a pipe) has nothing to cut.
  Fault Truncate(Handle handle) override;
  TransferResult Read(Handle handle, char* buffer, std::size_t capacity) override;
  /// Hands on what the system did not take until all is written; when the
  /// system takes nothing more, the count says how much it took, and the fault
  /// is kDiskFull for lack of room (no space, quota, file-size limit, or a
  /// write that took nothing), else the refusal's meaning.
  TransferResult Write(Handle handle, const char* data, std::size_t size) override;
  /// Reads an unlocked output through a reading handle of its own on the
  /// same file (opened through /proc/self/fd at the first call); refused
  /// with kAccessDenied for any other handle, and as the system refuses
  /// that open (a file its owner may not read, no /proc).
  TransferResult ReadBack(Handle handle, std::uint64_t offset, char* buffer,
                          std::size_t capacity) override;
  /// fsync of a regular file and, the first time for a file whose entry may
  /// be new (one CreateNewFile made or met), of its directory; nothing for
  /// anything else (the dry run's /dev/null). A file system that cannot sync
  /// (EINVAL, ENOSYS, EOPNOTSUPP) counts as done.
  Fault Flush(Handle handle) override;
  /// Gives a terminal in raw mode its old settings back before closing.
  Fault Close(Handle handle) override;
  bool IsCharacterDevice(Handle handle) override;
  /// On a terminal: no line editing, no echo, no translation of input bytes,
  /// one byte per read; signal keys (Ctrl-C) and output processing stay. The
  /// old settings come back when the handle is closed or the host goes, and
  /// when a signal from outside ends the process (SIGINT, SIGTERM, SIGHUP,
  /// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF): the first
  /// terminal switched installs a handler for each of them (one the process
  /// was started ignoring stays ignored) that puts back the settings of every
  /// terminal switched and then raises the signal again, so that the process
  /// still ends by it. SIGTSTP puts them back before the process stops, and
  /// the raw settings come again when it goes on. SIGSEGV, SIGBUS and SIGABRT
  /// are not caught. A handle that is no terminal has nothing to switch
  /// and succeeds; so has one when eight terminals are switched already.
  Fault SetRawMode(Handle handle) override;
  std::optional<FileIdentity> IdentifyHandle(Handle handle) override;
  std::optional<FileIdentity> IdentifyPath(const std::string& fullPath) override;
  /// The path as an open walks it, its links followed and judged; as far as
  /// it leads, the rest as given, where it leads nowhere.
  std::string HostPathName(const std::string& fullPath) override;
  /// The C library's words for errno values; for the host's own refusals of
  /// links and outputs in folders others may write (negative numbers), its
  /// own words.
  std::string_view SystemErrorText(int systemError, std::span<char> buffer) override;

 private:
  /// A regular file or FIFO open for reading, the group and other permission
  /// bits it grants, and its owner.
  struct OpenInput {
    Handle handle;
    unsigned groupAndOther;
    unsigned user;
    unsigned group;
  };

  /// How an output is opened: with the group and other permission bits that
  /// every regular file or FIFO open for reading grants (all of them when none is
  /// open), and the owner of the last one opened, the control file.
  posix::OpenRequest OutputRequest() const;

  /// The drive table, the facts gathered first if they are not yet.
  const DriveTable& Drives() const;
  void GatherFacts() const;

  int argc_;
  char** argv_;
  std::optional<std::vector<DriveVariable>> driveMap_;
  // Gathered at the first call that needs them; no memory is taken before.
  mutable bool gathered_ = false;
  mutable DriveTable drives_;
  mutable HostFacts facts_;
  std::optional<int> displayWidth_;
  std::optional<bool> displayTakesUtf8_;
  std::vector<OpenInput> openInputs_;
  /// The files CreateNewFile made and the directories they are in, until
  /// the directory has been synced or the file closed.
  std::vector<std::pair<Handle, std::string>> created_;
  /// The outputs open without a lock and the handle each is read back
  /// through (-1 until it is first read back).
  struct UnlockedOutput {
    Handle handle;
    int reader;
  };
  std::vector<UnlockedOutput> unlocked_;
  bool standardHandlesOpen_ = true;
  bool stackMapped_ = true;
};

}  // namespace tagmix
