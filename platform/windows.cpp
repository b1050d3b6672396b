// The platform layer on Windows. Strings arrive and leave as UTF-8; they
// become wide only here, at each call of the system, so a player whose user
// or folder name is Cyrillic keeps every letter.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* wide, std::size_t length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

// The system's own words for an error, in UTF-8.
std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? Utf8(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

std::string Describe(const std::string& what, const std::string& path, DWORD code) {
  return what + " " + path + ": " + ErrorText(code);
}

// The C library's number for a system error, for callers that print strerror.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

FileReadStatus StatusOfOpenError(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return FileReadStatus::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return FileReadStatus::NoPermission;
    default: return FileReadStatus::Failed;
  }
}

// Closes a handle on every way out of a function.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// One argument as the C runtime's command-line parser reads it back:
// quoted when it holds a space, a tab or a quote (or is empty), a quote
// escaped with a backslash, and the backslashes before a quote (or before the
// closing quote) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
      line += L'"';
    } else {
      line.append(backslashes, L'\\');
      line += arg[i];
    }
  }
  line += L'"';
}

std::atomic<int> g_stopRequests{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      // A second request ends a stuck process at once.
      if (g_stopRequests.fetch_add(1) > 0) ExitProcess(130);
      if (event == CTRL_CLOSE_EVENT) {
        // The system ends the process when this returns: the game loop gets
        // a moment to stop and save first.
        Sleep(4000);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// --- Environment ---------------------------------------------------------------------
std::optional<std::string> PlatformEnv(const char* name) {
  const std::wstring wideName = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(n < size ? n : 0);
  return Utf8(value);
}

// Both copies of the environment: Windows' own, which started programs
// inherit, and the C runtime's, which getenv (and SDL's hints) read. The
// runtime drops a variable set to "", so Windows' copy is written last.
bool PlatformSetEnv(const char* name, const std::string& value) {
  const std::wstring wideName = Wide(name);
  const std::wstring wideValue = Wide(value);
  _wputenv_s(wideName.c_str(), wideValue.c_str());
  return SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0;
}

bool PlatformUnsetEnv(const char* name) {
  const std::wstring wideName = Wide(name);
  _wputenv_s(wideName.c_str(), L"");
  return SetEnvironmentVariableW(wideName.c_str(), nullptr) != 0;
}

std::string PlatformHomeFolder() { return PlatformEnvText("USERPROFILE"); }

std::string PlatformRoamingAppData() {
  wchar_t* folder = nullptr;
  std::string result;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
    result = Utf8(std::wstring(folder));
  }
  CoTaskMemFree(folder);
  return result.empty() ? PlatformEnvText("APPDATA") : result;
}

// --- The program ------------------------------------------------------------------------
std::string PlatformExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::string> PlatformOwnArguments() {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(std::wstring(wide[i])));
  LocalFree(wide);
  return args;
}

void PlatformUseParentConsole() {
  // A windowed program has no console of its own; started from one, it
  // borrows it, unless its output already goes to a file or a pipe.
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::FILE* ignored = nullptr;
  freopen_s(&ignored, "CONOUT$", "w", stdout);
  freopen_s(&ignored, "CONOUT$", "w", stderr);
  SetConsoleOutputCP(CP_UTF8);
}

bool PlatformStartProgram(const std::string& program, const std::vector<std::string>& args, bool searchPath) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  const std::wstring application = Wide(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Without an application name the system finds the program as a command
  // line's first word is found (the program's folder, then the PATH).
  if (!CreateProcessW(searchPath ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool PlatformReplaceProcess(const std::string& program, const std::vector<std::string>& args) {
  return PlatformStartProgram(program, args, false);
}

std::string PlatformMakeTempFolder(const std::string& prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) return {};
  // CreateDirectoryW refuses a name that is taken: a few random names are
  // tried. The folder inherits the user's own temporary folder's access.
  for (int attempt = 0; attempt < 16; ++attempt) {
    LARGE_INTEGER tick{};
    QueryPerformanceCounter(&tick);
    const std::wstring name = std::wstring(base, n) + Wide(prefix) +
                              std::to_wstring((static_cast<unsigned long long>(tick.QuadPart) ^
                                               (static_cast<unsigned long long>(GetCurrentProcessId()) << 32)) %
                                              1000000007ULL);
    if (CreateDirectoryW(name.c_str(), nullptr)) return Utf8(name);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

// A started program leaves nothing to collect on Windows: its handles were
// closed at its start.
void PlatformReapChildren() {}

bool PlatformOpenWithDesktop(const std::string& target) {
  const HINSTANCE result = ShellExecuteW(nullptr, nullptr, Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// Windows always has a display driver of its own; SDL chooses its renderer.
bool PlatformGpuDevicePresent() { return true; }

void PlatformReturnFreedMemory() { _heapmin(); }

void* PlatformMapBlock(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void PlatformUnmapBlock(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }

std::size_t PlatformMallocUsableSize(void* p) { return _msize(p); }

void PlatformLowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }

// --- Stop requests ------------------------------------------------------------------------
void PlatformCatchStopRequests() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool PlatformStopRequested() { return g_stopRequests.load() > 0; }

std::FILE* PlatformOpenFile(const std::string& path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

// --- Careful files --------------------------------------------------------------------
FileReadResult PlatformReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result;
  const std::wstring wide = Wide(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
    const DWORD code = GetLastError();
    result.error = ErrnoOf(code);
    result.status = StatusOfOpenError(code);
    return result;
  }
  if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    result.status = FileReadStatus::NotRegular;
    return result;
  }
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    result.error = ErrnoOf(code);
    result.status = StatusOfOpenError(code);
    return result;
  }
  // A device or a pipe under a file's name is not read.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    result.status = FileReadStatus::NotRegular;
    return result;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    result.error = ErrnoOf(GetLastError());
    result.status = FileReadStatus::Failed;
    return result;
  }
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    result.status = FileReadStatus::TooLarge;
    return result;
  }
  // One byte past the limit is asked for: a file that grew since shows.
  result.bytes.resize(maxBytes + 1);
  std::size_t total = 0;
  while (total < result.bytes.size()) {
    const std::size_t want = result.bytes.size() - total;
    DWORD got = 0;
    if (!ReadFile(file.get(), result.bytes.data() + total, static_cast<DWORD>(want < (1u << 30) ? want : (1u << 30)),
                  &got, nullptr)) {
      const DWORD code = GetLastError();
      result.error = ErrnoOf(code);
      result.status = StatusOfOpenError(code);
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    total += got;
  }
  if (total > maxBytes) {
    result.bytes.clear();
    result.status = FileReadStatus::TooLarge;
    return result;
  }
  result.bytes.resize(total);
  result.status = FileReadStatus::Ok;
  return result;
}

bool PlatformWriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, const std::string&,
                          std::string& error) {
  const std::wstring wide = Wide(path);
  // CREATE_NEW: a new file of ours, never one that stands under the name.
  Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    error = Describe("cannot create", path, GetLastError());
    return false;
  }
  auto fail = [&](const char* what, DWORD code) {
    error = Describe(what, path, code);
    if (file.valid()) file.Close();
    DeleteFileW(wide.c_str());
    return false;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    DWORD wrote = 0;
    if (!WriteFile(file.get(), bytes.data() + done, static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30)), &wrote,
                   nullptr)) {
      return fail("cannot write", GetLastError());
    }
    if (wrote == 0) return fail("cannot write", ERROR_WRITE_FAULT);
    done += wrote;
  }
  if (!FlushFileBuffers(file.get())) return fail("cannot flush", GetLastError());
  if (!file.Close()) return fail("cannot close", GetLastError());
  return true;
}

bool PlatformReplaceFile(const std::string& from, const std::string& to, std::string& error) {
  // Replaces in one step, and returns only once the move is on the disk.
  if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = Describe("cannot replace", to, GetLastError());
    return false;
  }
  return true;
}

MoveResult PlatformMoveNoReplace(const std::string& from, const std::string& to, std::string& error) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return MoveResult::Moved;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return MoveResult::NameTaken;
  error = Describe("cannot rename", from, code);
  return MoveResult::Failed;
}

bool PlatformRemoveFileOrLink(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return DeleteFileW(wide.c_str()) != 0;
}

void PlatformRemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }
