// The platform layer on Linux (POSIX, with Linux's /proc and renameat2).
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <malloc.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

extern char** environ;

namespace {

std::string Describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

FileReadStatus StatusOfOpenError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return FileReadStatus::Missing;
    case EACCES:
    case EPERM: return FileReadStatus::NoPermission;
    default: return FileReadStatus::Failed;
  }
}

// Closes a descriptor on every way out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result (a delayed write error shows here).
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Flushes the folder's entry for a renamed file. A file system that cannot
// flush folders (EINVAL) has nothing more to do.
bool SyncFolder(const std::string& folder, std::string& error) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    error = Describe("cannot open the folder", folder, errno);
    return false;
  }
  if (::fsync(dir.get()) != 0 && errno != EINVAL) {
    error = Describe("cannot flush the folder", folder, errno);
    return false;
  }
  return true;
}

std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

volatile sig_atomic_t g_stopRequested = 0;

void OnStopSignal(int) { g_stopRequested = 1; }

}  // namespace

// --- Environment ---------------------------------------------------------------------
std::optional<std::string> PlatformEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool PlatformSetEnv(const char* name, const std::string& value) { return ::setenv(name, value.c_str(), 1) == 0; }

bool PlatformUnsetEnv(const char* name) { return ::unsetenv(name) == 0; }

std::string PlatformHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::string PlatformRoamingAppData() { return {}; }

// --- The program ------------------------------------------------------------------------
std::string PlatformExecutablePath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::vector<std::string> PlatformOwnArguments() {
  std::vector<std::string> args;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(cmdline, arg, '\0')) args.push_back(arg);
  return args;
}

void PlatformUseParentConsole() {}

bool PlatformStartProgram(const std::string& program, const std::vector<std::string>& args, bool searchPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return false;
  Children().push_back(pid);
  return true;
}

bool PlatformReplaceProcess(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What this run still holds in its buffers is written now: the exec drops them.
  std::fflush(nullptr);
  // Every descriptor above the standard three closes with the exec: the
  // window's connection to the display, the audio device, sockets and files,
  // whoever opened them (SDL, the audio and HTTP libraries). Only marked: if
  // the exec fails, this run goes on with all of them.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    if (DIR* fds = opendir("/proc/self/fd")) {
      const int own = dirfd(fds);
      while (dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
      }
      closedir(fds);
    }
  }
  execv(program.c_str(), argv.data());
  return false;
}

std::string PlatformMakeTempFolder(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
  if (ec || mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void PlatformReapChildren() {
  std::erase_if(Children(), [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

bool PlatformOpenWithDesktop(const std::string& target) {
  return PlatformStartProgram("xdg-open", {"xdg-open", target}, true);
}

bool PlatformGpuDevicePresent() {
  if (access("/dev/nvidiactl", F_OK) == 0) return true;
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

void PlatformReturnFreedMemory() { malloc_trim(0); }

void* PlatformMapBlock(std::size_t bytes) {
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  // A span one huge page longer than asked for holds an aligned block; the
  // ends beyond it go back at once.
  const std::size_t span = bytes + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto rawStart = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (rawStart + kHugePage - 1) & ~static_cast<std::uintptr_t>(kHugePage - 1);
  if (start > rawStart) munmap(raw, start - rawStart);
  const std::uintptr_t end = start + bytes, rawEnd = rawStart + span;
  if (rawEnd > end) munmap(reinterpret_cast<void*>(end), rawEnd - end);
  void* block = reinterpret_cast<void*>(start);
  madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  return block;
}

void PlatformUnmapBlock(void* block, std::size_t bytes) { munmap(block, bytes); }

std::size_t PlatformMallocUsableSize(void* p) { return malloc_usable_size(p); }

void PlatformLowerThreadPriority() {
  // Linux's nice value is per thread: only this one gives way.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

// --- Stop requests ------------------------------------------------------------------------
void PlatformCatchStopRequests() {
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // A second signal finds the default action back and ends a stuck process.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool PlatformStopRequested() { return g_stopRequested != 0; }

std::FILE* PlatformOpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// --- Careful files --------------------------------------------------------------------
FileReadResult PlatformReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileReadResult result;
  // Looked at before opening, so nothing else (a pipe, a tape, a terminal) is
  // ever opened; looked at again after, in case it was swapped in between.
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    result.error = errno;
    result.status = StatusOfOpenError(errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.status = FileReadStatus::NotRegular;
    return result;
  }
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    result.error = errno;
    result.status = StatusOfOpenError(errno);
    return result;
  }
  if (::fstat(fd.get(), &info) != 0) {
    result.error = errno;
    result.status = FileReadStatus::Failed;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.status = FileReadStatus::NotRegular;
    return result;
  }
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    result.status = FileReadStatus::TooLarge;
    return result;
  }
  // One byte past the limit is asked for: a file that grew since fstat shows.
  result.bytes.resize(maxBytes + 1);
  std::size_t total = 0;
  while (total < result.bytes.size()) {
    const ssize_t n = ::read(fd.get(), result.bytes.data() + total, result.bytes.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.status = StatusOfOpenError(errno);
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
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

bool PlatformWriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                          const std::string& permissionsOf, std::string& error) {
  // O_EXCL and O_NOFOLLOW make sure the bytes go into a new file of ours and
  // nowhere else.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    error = Describe("cannot create", path, errno);
    return false;
  }
  auto fail = [&](const char* what, int err) {
    error = Describe(what, path, err);
    ::unlink(path.c_str());
    return false;
  };
  struct stat old{};
  if (!permissionsOf.empty() && ::stat(permissionsOf.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd.get(), old.st_mode & 07777);
  }
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("cannot write", errno);
  if (::fsync(fd.get()) != 0) return fail("cannot flush", errno);
  if (fd.Close() != 0) return fail("cannot close", errno);
  return true;
}

bool PlatformReplaceFile(const std::string& from, const std::string& to, std::string& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = Describe("cannot replace", to, errno);
    return false;
  }
  std::string folder = std::filesystem::path(to).parent_path().string();
  if (folder.empty()) folder = ".";
  return SyncFolder(folder, error);
}

MoveResult PlatformMoveNoReplace(const std::string& from, const std::string& to, std::string& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveResult::Moved;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without no-replace renames: look first, then rename.
    struct stat info{};
    if (::lstat(to.c_str(), &info) == 0) return MoveResult::NameTaken;
    if (::rename(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
    err = errno;
  }
  if (err == EEXIST) return MoveResult::NameTaken;
  error = Describe("cannot rename", from, err);
  return MoveResult::Failed;
}

bool PlatformRemoveFileOrLink(const std::string& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

void PlatformRemoveFile(const std::string& path) { ::unlink(path.c_str()); }
