#include "data/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/host.h"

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

}  // namespace

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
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

bool WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder " + folder + ": " + ec.message();
    return false;
  }

  const std::string temp = path + ".tmp";
  // A leftover of an earlier failure goes first; O_EXCL and O_NOFOLLOW then
  // make sure the bytes go into a new file of ours and nowhere else.
  ::unlink(temp.c_str());
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    error = Describe("cannot create", temp, errno);
    return false;
  }
  auto fail = [&](const char* what, int err) {
    error = Describe(what, temp, err);
    ::unlink(temp.c_str());
    return false;
  };
  // The new file keeps the permissions the player gave the old one.
  struct stat old{};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("cannot write", errno);
  if (::fsync(fd.get()) != 0) return fail("cannot flush", errno);
  if (fd.Close() != 0) return fail("cannot close", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = Describe("cannot replace", path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  return SyncFolder(folder, error);
}

std::string KeepDamagedAside(const std::string& path, std::string& error) {
  constexpr int kMaxKept = 1000;
  for (int i = 0; i < kMaxKept; ++i) {
    const std::string aside = path + ".bad" + (i == 0 ? std::string() : "." + std::to_string(i));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
      // A file system without no-replace renames: look first, then rename.
      struct stat info{};
      if (::lstat(aside.c_str(), &info) == 0) continue;
      if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
      err = errno;
    }
    if (err == EEXIST) continue;
    error = Describe("cannot rename", path, err);
    return {};
  }
  error = "no free name for " + path + ".bad: " + std::to_string(kMaxKept) + " damaged copies are kept already";
  return {};
}

bool RemoveLeftoverTemp(const std::string& path) {
  const std::string temp = path + ".tmp";
  struct stat info{};
  if (::lstat(temp.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return false;
  return ::unlink(temp.c_str()) == 0;
}
