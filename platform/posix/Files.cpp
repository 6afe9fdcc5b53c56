#include "Files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int MaxSymbolicLinks = 40;

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links at path until it names something that is not one.
ErrorCode ResolveLinks(std::string& path) {
  for (int depth = 0; depth < MaxSymbolicLinks; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return 0;
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
      return errno;
    if (static_cast<std::size_t>(length) >= target.size())
      continue; // the link changed while being read: look again
    target.resize(static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : FolderOf(path) + target;
  }
  return ELOOP;
}

std::string RandomSuffix() {
  static constexpr char Alphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto mix = static_cast<unsigned long>(::getpid()) ^
                      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&bytes));
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
  std::string suffix;
  for (const unsigned char byte : bytes)
    suffix += Alphabet[byte % (sizeof Alphabet - 1)];
  return suffix;
}

void FlushFolder(const std::string& folder) {
  const int handle = ::open(folder.empty() ? "." : folder.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0)
    return;
  // The rename has already taken effect; a folder that cannot be flushed
  // (some file systems refuse) does not undo it, so this is best effort.
  (void)::fsync(handle);
  ::close(handle);
}

bool SameFile(int handle, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(handle, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the temporaries that saves of this file left when they were killed.
// A save in progress holds a lock on its temporary; a dead one's is gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name,
                            const std::string& own) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr)
    return;
  const std::string prefix = "." + name + ".";
  while (const dirent* entry = ::readdir(listing)) {
    const std::string found = entry->d_name;
    if (!found.starts_with(prefix) || !found.ends_with(".tmp") || folder + found == own)
      continue;
    const std::string path = folder + found;
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (handle < 0)
      continue;
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && SameFile(handle, path))
      ::unlink(path.c_str());
    ::close(handle);
  }
  ::closedir(listing);
}

} // namespace

std::string SystemErrorText(ErrorCode code) { return std::strerror(code); }

InputFile::~InputFile() {
  if (FHandle >= 0)
    ::close(FHandle);
}

ErrorCode InputFile::Open(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (handle < 0)
    return errno;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
    const ErrorCode code = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(handle);
    return code;
  }
  FHandle = handle;
  FSize = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  return 0;
}

ErrorCode InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  for (;;) {
    const ssize_t result = ::read(FHandle, buffer, count);
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return 0;
    }
    if (errno != EINTR)
      return errno;
  }
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() noexcept {
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (!FTemporaryPath.empty()) {
    ::unlink(FTemporaryPath.c_str());
    FTemporaryPath.clear();
  }
  ReleaseLock();
}

void FileReplacement::ReleaseLock() noexcept {
  if (FLockHandle >= 0) {
    ::close(FLockHandle);
    FLockHandle = -1;
  }
}

ErrorCode FileReplacement::Begin(const std::string& path) {
  Discard();
  FTargetPath = path;
  if (const ErrorCode code = ResolveLinks(FTargetPath))
    return code;

  struct stat old {};
  const bool replacing = ::stat(FTargetPath.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode))
    return EISDIR;
  // A file the user may not write stays as it is, as writing it in place
  // would refuse; the rename alone would not.
  if (replacing && ::access(FTargetPath.c_str(), W_OK) != 0)
    return errno;

  const std::string folder = FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "." + name + "." + RandomSuffix() + ".tmp";
    const int handle = ::open(temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (handle < 0) {
      if (errno == EEXIST)
        continue;
      return errno;
    }
    // The lock marks the temporary as in use until the save has ended; it is
    // held on a descriptor of its own, so that closing the written one is
    // still checked before the rename.
    const int lock = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || !SameFile(lock, temporary)) {
      // Another save took it for a dead one's in the moment before the lock.
      if (lock >= 0)
        ::close(lock);
      ::close(handle);
      continue;
    }
    FHandle = handle;
    FLockHandle = lock;
    FTemporaryPath = std::move(temporary);
    if (replacing && S_ISREG(old.st_mode) && ::fchmod(FHandle, old.st_mode & 07777) != 0) {
      const ErrorCode code = errno;
      Discard();
      return code;
    }
    return 0;
  }
  return EEXIST;
}

ErrorCode FileReplacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(FHandle, next, count);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (written == 0)
      return EIO;
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

ErrorCode FileReplacement::Finish() {
  ErrorCode code = ::fsync(FHandle) == 0 ? 0 : errno;
  // close is never retried: after a failed close the descriptor is gone.
  if (::close(FHandle) != 0 && code == 0)
    code = errno;
  FHandle = -1;
  if (code != 0)
    Discard();
  return code;
}

ErrorCode FileReplacement::Install() {
  if (::rename(FTemporaryPath.c_str(), FTargetPath.c_str()) != 0) {
    const ErrorCode code = errno;
    Discard();
    return code;
  }
  FTemporaryPath.clear();
  ReleaseLock();
  const std::string folder = FolderOf(FTargetPath);
  FlushFolder(folder);
  RemoveStaleTemporaries(folder, FTargetPath.substr(folder.size()), {});
  return 0;
}

} // namespace platform
