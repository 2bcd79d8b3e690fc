#include "support/child_process.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tagmix::testing {

namespace {

std::wstring Wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, result.data(), wide);
  return result;
}

std::string ReadToEnd(HANDLE handle) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

void CloseEnd(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// A pipe whose `inherited` end the child gets; the other end stays here.
void MakePipe(HANDLE& read, HANDLE& write, bool childReads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Room for all the input a test hands over before the child reads it.
  if (!CreatePipe(&read, &write, &inheritable, 1 << 20)) {
    throw std::runtime_error("CreatePipe failed");
  }
  SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name of a NAME=VALUE entry; names such as "=Z:" (the system's
// per-drive directories) begin with "=".
std::wstring_view NameOf(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// The block CreateProcessW takes, NAME=VALUE entries each ended by a NUL:
// the tests' own environment without the drive map, then the test's
// variables.
std::wstring EnvironmentBlock(const ChildOptions& options) {
  constexpr std::wstring_view kDriveMap = L"TAGMIX_DRIVE_";
  std::vector<std::wstring> entries;
  wchar_t* inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring_view name = NameOf(entry);
    bool replaced =
        std::any_of(options.environment.begin(), options.environment.end(),
                    [&](const auto& variable) { return SameName(name, Wide(variable.first)); });
    if (!replaced && !SameName(name.substr(0, kDriveMap.size()), kDriveMap)) {
      entries.emplace_back(entry);
    }
  }
  FreeEnvironmentStringsW(inherited);
  for (const auto& [name, value] : options.environment) {
    entries.push_back(Wide(name) + L"=" + Wide(value));
  }
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  block += L'\0';
  return block;
}

}  // namespace

struct RunningChild::Process {
  PROCESS_INFORMATION info{};
  bool started = false;
  HANDLE input = INVALID_HANDLE_VALUE;        // our end: we write
  HANDLE inputUnread = INVALID_HANDLE_VALUE;  // the child's end, kept to drain
  HANDLE output = INVALID_HANDLE_VALUE;
  std::filesystem::path errorFile;
  std::string setupFailure;
};

RunningChild::RunningChild(const std::string& program, const ChildOptions& options)
    : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  if (options.userId || options.fileSizeLimit) {
    p.setupFailure = "user ids and file-size limits are POSIX only";
    return;
  }
  HANDLE childInput = INVALID_HANDLE_VALUE;
  HANDLE childOutput = INVALID_HANDLE_VALUE;
  MakePipe(childInput, p.input, /*childReads=*/true);
  MakePipe(p.output, childOutput, /*childReads=*/false);
  if (options.standardOutputClosedPipe) CloseEnd(p.output);

  wchar_t temp[MAX_PATH + 1];
  wchar_t errorName[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  GetTempFileNameW(temp, L"tmx", 0, errorName);
  p.errorFile = errorName;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childError = CreateFileW(errorName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);

  std::wstring programPath = Wide(program);
  std::replace(programPath.begin(), programPath.end(), L'/', L'\\');
  // The arguments go over as written, never quoted: this is the raw command
  // line that the program takes its command tail from.
  std::wstring commandLine = L"\"" + programPath + L"\"";
  for (const std::string& argument : options.arguments) commandLine += L" " + Wide(argument);
  std::wstring environment = EnvironmentBlock(options);
  std::wstring directory = Wide(options.workingDirectory);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = childError;
  p.started = CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             directory.empty() ? nullptr : directory.c_str(), &startup, &p.info);
  if (!p.started) p.setupFailure = "CreateProcessW failed: " + std::to_string(GetLastError());
  CloseEnd(childOutput);
  CloseEnd(childError);
  p.inputUnread = childInput;
  WriteInput(options.standardInput);
}

RunningChild::~RunningChild() {
  if (process_->started) Finish();
  CloseEnd(process_->input);
  CloseEnd(process_->inputUnread);
  CloseEnd(process_->output);
}

void RunningChild::WriteInput(std::string_view bytes) {
  DWORD written = 0;
  if (!bytes.empty() && (!WriteFile(process_->input, bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) ||
                         written != bytes.size())) {
    throw std::runtime_error("could not fill standard input");
  }
}

ChildResult RunningChild::Finish() {
  Process& p = *process_;
  ChildResult result;
  result.setupFailure = p.setupFailure;
  CloseEnd(p.input);
  if (!p.started) return result;
  if (p.output != INVALID_HANDLE_VALUE) result.standardOutput = ReadToEnd(p.output);
  CloseEnd(p.output);
  WaitForSingleObject(p.info.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(p.info.hProcess, &status);
  CloseHandle(p.info.hProcess);
  CloseHandle(p.info.hThread);
  p.started = false;
  result.exited = true;
  result.exitStatus = static_cast<int>(status);
  // What is left in the pipe once every writer has gone.
  DWORD waiting = 0;
  if (PeekNamedPipe(p.inputUnread, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    std::string unread(waiting, '\0');
    DWORD got = 0;
    ReadFile(p.inputUnread, unread.data(), waiting, &got, nullptr);
    unread.resize(got);
    result.unreadInput = unread;
  }
  CloseEnd(p.inputUnread);
  std::error_code ignored;
  result.standardError = [&] {
    HANDLE error = CreateFileW(p.errorFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    std::string bytes = ReadToEnd(error);
    CloseEnd(error);
    return bytes;
  }();
  std::filesystem::remove(p.errorFile, ignored);
  return result;
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  return RunningChild(program, options).Finish();
}

}  // namespace tagmix::testing

#else

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace tagmix::testing {

namespace {

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// In the child after fork: only async-signal-safe calls, and a failure is
// reported through the CLOEXEC pipe, which exec closes when it succeeds.
[[noreturn]] void FailInChild(int report, const char* step) {
  int error = errno;
  const char* text = strerror(error);
  (void)!write(report, step, strlen(step));
  (void)!write(report, ": ", 2);
  (void)!write(report, text, strlen(text));
  _exit(127);
}

// "NAME=value" entries for the child, made before the fork: the tests' own
// environment without the drive map, then the test's variables.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::string_view name = text.substr(0, text.find('='));
    if (name.rfind("TAGMIX_DRIVE_", 0) == 0 || options.environment.count(std::string(name)) != 0) {
      continue;
    }
    entries.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
  return entries;
}

[[noreturn]] void StartChild(const std::string& program, const ChildOptions& options,
                             char** environment, int input, int output, int error, int report) {
  if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0) {
    FailInChild(report, "dup2");
  }
  if (chdir(options.workingDirectory.c_str()) != 0) FailInChild(report, "chdir");
  // The program must cope with these itself; start it with the defaults.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  if (options.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                 static_cast<rlim_t>(*options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) FailInChild(report, "setrlimit");
  }
  if (options.userId) {
    gid_t group = static_cast<gid_t>(*options.userId);
    if (setgroups(0, nullptr) != 0) FailInChild(report, "setgroups");
    if (setgid(group) != 0) FailInChild(report, "setgid");
    if (setuid(static_cast<uid_t>(*options.userId)) != 0) FailInChild(report, "setuid");
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execve(program.c_str(), argv.data(), environment);
  FailInChild(report, "execve");
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {ends[0], ends[1]};
}

void CloseEnd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

struct RunningChild::Process {
  pid_t child = -1;
  Pipe input;
  Pipe output;
  int error = -1;
  std::string setupFailure;
};

RunningChild::RunningChild(const std::string& program, const ChildOptions& options)
    : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  p.input = MakePipe();
  p.output = MakePipe();
  Pipe report = MakePipe();
  char errorName[] = "/tmp/tagmix-stderr-XXXXXX";
  p.error = mkostemp(errorName, O_CLOEXEC);
  if (p.error < 0) throw std::runtime_error("mkostemp failed");
  unlink(errorName);
  if (options.standardOutputClosedPipe) CloseEnd(p.output.read);

  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  p.child = fork();
  if (p.child < 0) throw std::runtime_error("fork failed");
  if (p.child == 0) {
    StartChild(program, options, envp.data(), p.input.read, p.output.write, p.error, report.write);
  }
  CloseEnd(p.output.write);
  CloseEnd(report.write);
  p.setupFailure = ReadToEnd(report.read);
  CloseEnd(report.read);
  WriteInput(options.standardInput);
}

RunningChild::~RunningChild() {
  if (process_->child >= 0) Finish();
}

void RunningChild::WriteInput(std::string_view bytes) {
  // The bytes wait in the pipe; a pipe holds far more than a test gives it.
  if (!bytes.empty() && write(process_->input.write, bytes.data(), bytes.size()) !=
                            static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("could not fill standard input");
  }
}

ChildResult RunningChild::Finish() {
  Process& p = *process_;
  CloseEnd(p.input.write);
  ChildResult result;
  result.setupFailure = p.setupFailure;
  if (p.output.read >= 0) result.standardOutput = ReadToEnd(p.output.read);
  CloseEnd(p.output.read);

  int status = 0;
  while (waitpid(p.child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  p.child = -1;
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.unreadInput = ReadToEnd(p.input.read);
  CloseEnd(p.input.read);
  lseek(p.error, 0, SEEK_SET);
  result.standardError = ReadToEnd(p.error);
  close(p.error);
  return result;
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  return RunningChild(program, options).Finish();
}

bool IsSuperuser() { return geteuid() == 0; }

std::string MakeScratchDirectory() {
  char name[] = "/tmp/tagmix-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  chmod(name, 0755);
  return name;
}

}  // namespace tagmix::testing

#endif
