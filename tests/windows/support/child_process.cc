// The Windows form of the child-process helper: CreateProcessW with the raw
// command line the test wrote, pipes for standard input and output, a
// temporary file for standard error.

#include "support/child_process.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tagmix::test {

namespace {

std::wstring Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int wide = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, result.data(), wide);
  return result;
}

// The program's path, the working directory and the variables are UTF-8.
std::wstring Wide(std::string_view text) { return Wide(text, CP_UTF8); }

// The arguments are bytes of the OEM code page, through which the program
// takes its command tail back, so that it gets the very bytes the test wrote.
std::wstring OemWide(std::string_view text) { return Wide(text, CP_OEMCP); }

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

void WriteAll(HANDLE handle, std::string_view bytes) {
  DWORD written = 0;
  if (!bytes.empty() &&
      (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
       written != bytes.size())) {
    throw std::runtime_error("could not hand over standard input");
  }
}

// A pipe of which the child inherits the end it uses; the other end stays
// here.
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

// What the options ask that has no Windows form.
std::string PosixOnlyOptions(const ChildOptions& options) {
  if (options.userId || options.fileSizeLimit || !options.standardInputFile.empty() ||
      !options.closedHandles.empty() || options.standardOutputTerminal || options.withoutOpenat2 ||
      options.stackLimit || !options.refusedCalls.empty() || options.ownProcessGroup) {
    return "user ids, file-size and stack limits, standard input files, closed handles, "
           "terminals, system-call filters, refused calls and process groups are POSIX only";
  }
  return "";
}

}  // namespace

struct StartedChild::Process {
  PROCESS_INFORMATION info{};
  bool started = false;
  DWORD timeLimitMilliseconds = INFINITE;
  HANDLE input = INVALID_HANDLE_VALUE;        // our end: we write
  HANDLE inputUnread = INVALID_HANDLE_VALUE;  // the child's end, kept to drain
  HANDLE output = INVALID_HANDLE_VALUE;
  std::filesystem::path errorFile;
};

StartedChild::StartedChild(const std::string& program, const ChildOptions& options)
    : process_(std::make_unique<Process>()) {
  Process& p = *process_;
  setupFailure_ = PosixOnlyOptions(options);
  if (!setupFailure_.empty()) return;
  p.timeLimitMilliseconds = options.timeLimitSeconds * 1000;
  HANDLE childInput = INVALID_HANDLE_VALUE;
  HANDLE childOutput = INVALID_HANDLE_VALUE;
  MakePipe(childInput, p.input, /*childReads=*/true);
  MakePipe(p.output, childOutput, /*childReads=*/false);
  WriteAll(p.input, options.standardInput);
  if (!options.standardInputHeldOpen) CloseEnd(p.input);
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
  for (const std::string& argument : options.arguments) {
    commandLine += L" " + (options.argumentsInUtf8 ? Wide(argument) : OemWide(argument));
  }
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
  if (!p.started) setupFailure_ = "CreateProcessW failed: " + std::to_string(GetLastError());
  CloseEnd(childOutput);
  CloseEnd(childError);
  p.inputUnread = childInput;
}

StartedChild::~StartedChild() {
  Process& p = *process_;
  if (p.started) {
    TerminateProcess(p.info.hProcess, 1);
    // A destructor must not throw: a failure to collect the ended program
    // goes unreported.
    try {
      Finish();
    } catch (const std::exception&) {
    }
  }
  CloseEnd(p.input);
  CloseEnd(p.inputUnread);
  CloseEnd(p.output);
}

ChildResult StartedChild::Finish(const std::string& input) {
  Process& p = *process_;
  if (p.input != INVALID_HANDLE_VALUE) WriteAll(p.input, input);
  CloseEnd(p.input);
  ChildResult result;
  result.setupFailure = setupFailure_;
  if (!p.started) return result;
  // A run that hangs is ended by the watch, so that its test fails instead
  // of the suite stopping; its output pipe then meets its end.
  struct Watched {
    HANDLE process;
    DWORD limit;
  } watched{p.info.hProcess, p.timeLimitMilliseconds};
  HANDLE watch = CreateThread(
      nullptr, 0,
      [](void* data) -> DWORD {
        auto* w = static_cast<Watched*>(data);
        if (WaitForSingleObject(w->process, w->limit) == WAIT_TIMEOUT) {
          TerminateProcess(w->process, 1);
        }
        return 0;
      },
      &watched, 0, nullptr);
  if (p.output != INVALID_HANDLE_VALUE) result.standardOutput = ReadToEnd(p.output);
  WaitForSingleObject(watch, INFINITE);
  CloseHandle(watch);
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
  HANDLE error = CreateFileW(p.errorFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  result.standardError = ReadToEnd(error);
  CloseEnd(error);
  std::error_code ignored;
  std::filesystem::remove(p.errorFile, ignored);
  return result;
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  return StartedChild(program, options).Finish();
}

}  // namespace tagmix::test
