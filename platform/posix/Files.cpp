#include "platform/Files.h"

#include "platform/Replacement.h"
#include "platform/posix/PosixError.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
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
int ResolveLinks(std::string& path) {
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

// Gives a new file the old one's owner, group and permissions. The owner
// comes first, as changing it clears the set-user and set-group bits.
int TakeOver(int handle, const struct stat& old) {
  struct stat made {};
  if (::fstat(handle, &made) != 0)
    return errno;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(handle, old.st_uid, old.st_gid) != 0)
    return errno;
  return ::fchmod(handle, old.st_mode & 07777) == 0 ? 0 : errno;
}

class TPosixInputFile final : public TInputFile {
public:
  TPosixInputFile(int handle, std::uint64_t size, std::string path)
      : FHandle(handle), FSize(size), FPath(std::move(path)) {}
  ~TPosixInputFile() override { ::close(FHandle); }
  TPosixInputFile(const TPosixInputFile&) = delete;
  TPosixInputFile& operator=(const TPosixInputFile&) = delete;

  std::uint64_t Size() const noexcept override { return FSize; }

  TSystemError Read(void* buffer, std::size_t count, std::size_t& got) override {
    for (;;) {
      const ssize_t result = ::read(FHandle, buffer, count);
      if (result >= 0) {
        got = static_cast<std::size_t>(result);
        return {};
      }
      if (errno != EINTR)
        return PosixError(ReadFileAction, FPath, errno);
    }
  }

  TSystemError Skip(std::uint64_t count) override {
    if (::lseek(FHandle, static_cast<off_t>(count), SEEK_CUR) < 0)
      return PosixError(ReadFileAction, FPath, errno);
    return {};
  }

private:
  int FHandle;
  std::uint64_t FSize;
  std::string FPath; // for messages
};

// The replacement through a temporary beside the file, renamed over it.
//
// Where the temporary cannot be made (a folder the user may not write) or
// cannot be given the file's owner and group (another user's file that this
// user may write), but the file itself may be written, the file is rewritten
// in place instead, which keeps all it has but its content: the new bytes
// are gathered in memory, room for them is reserved, and Flush writes them
// over the old ones, cuts the file to their length and flushes it. A failure
// before Flush leaves the file as it was; one during Flush is reported, but
// may leave the file damaged.
class TPosixReplacement final : public TFileReplacement {
public:
  ~TPosixReplacement() override { Discard(); }

  TSystemError Begin(const std::string& path);
  TSystemError KeepAttributes() override;
  TSystemError Write(const void* data, std::size_t count) override;
  TSystemError Flush() override;
  TSystemError Close() override;
  TSystemError Install() override;

private:
  void Discard() noexcept;
  void ReleaseLock() noexcept;
  TSystemError BeginInPlace();
  int WriteInPlace();

  int FHandle = -1;
  int FLockHandle = -1;         // marks the temporary in use until the save ends
  std::string FPath;            // as the caller named it, for messages
  std::string FTargetPath;      // the file that is replaced, links followed
  std::string FTemporaryPath;
  bool FReplacing = false;      // the target exists, as FOld says
  struct stat FOld {};
  bool FInPlace = false;        // FHandle is the target itself, written by Flush
  std::string FInPlaceContent;  // what Flush writes there
};

void TPosixReplacement::Discard() noexcept {
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
  }
  FInPlace = false;
  FInPlaceContent.clear();
  if (!FTemporaryPath.empty()) {
    ::unlink(FTemporaryPath.c_str());
    FTemporaryPath.clear();
  }
  ReleaseLock();
}

void TPosixReplacement::ReleaseLock() noexcept {
  if (FLockHandle >= 0) {
    ::close(FLockHandle);
    FLockHandle = -1;
  }
}

TSystemError TPosixReplacement::Begin(const std::string& path) {
  FPath = path;
  FTargetPath = path;
  if (const int code = ResolveLinks(FTargetPath))
    return PosixError(CreateFileAction, FPath, code);

  FReplacing = ::stat(FTargetPath.c_str(), &FOld) == 0;
  if (FReplacing && S_ISDIR(FOld.st_mode))
    return PosixError(CreateFileAction, FPath, EISDIR);
  // A file the user may not write stays as it is, as writing it in place
  // would refuse; the rename alone would not.
  if (FReplacing && ::access(FTargetPath.c_str(), W_OK) != 0)
    return PosixError(CreateFileAction, FPath, errno);

  const std::string folder = FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  replacement::RemoveStaleTemporaries(folder, name);
  std::string temporary;
  for (replacement::TTemporaryNames names(folder, name); names.Next(temporary);) {
    const int handle = ::open(temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (handle < 0) {
      if (errno == EEXIST)
        continue;
      // A folder the user may not write, holding a file the user may.
      if (errno == EACCES && FReplacing && S_ISREG(FOld.st_mode))
        return BeginInPlace();
      return PosixError(CreateFileAction, FPath, errno);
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
    return {};
  }
  return PosixError(CreateFileAction, FPath, EEXIST);
}

TSystemError TPosixReplacement::BeginInPlace() {
  const int handle = ::open(FTargetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (handle < 0)
    return PosixError(CreateFileAction, FPath, errno);
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int code = S_ISREG(info.st_mode) ? errno : EINVAL;
    ::close(handle);
    return PosixError(CreateFileAction, FPath, code);
  }
  FHandle = handle;
  FInPlace = true;
  return {};
}

TSystemError TPosixReplacement::KeepAttributes() {
  if (FInPlace || !FReplacing || !S_ISREG(FOld.st_mode))
    return {};
  const int code = TakeOver(FHandle, FOld);
  if (code == 0)
    return {};
  Discard();
  // Another user's file that this one may write: the replacement would
  // change its owner, the file itself can still be written.
  if (code == EPERM)
    return BeginInPlace();
  return PosixError(CreateFileAction, FPath, code);
}

TSystemError TPosixReplacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  if (FInPlace) {
    try {
      FInPlaceContent.append(next, count);
    } catch (const std::bad_alloc&) {
      return PosixError(WriteFileAction, FPath, ENOMEM);
    }
    return {};
  }
  while (count > 0) {
    const ssize_t written = ::write(FHandle, next, count);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return PosixError(WriteFileAction, FTemporaryPath, errno);
    }
    if (written == 0)
      return PosixError(WriteFileAction, FTemporaryPath, EIO);
    next += written;
    count -= static_cast<std::size_t>(written);
  }
  return {};
}

TSystemError TPosixReplacement::Flush() {
  int code = FInPlace ? WriteInPlace() : 0;
  if (code == 0 && ::fsync(FHandle) != 0)
    code = errno;
  if (code == 0)
    return {};
  Discard();
  return PosixError(WriteFileAction, FPath, code);
}

TSystemError TPosixReplacement::Close() {
  // close is never retried: after a failed close the descriptor is gone.
  const int code = ::close(FHandle) == 0 ? 0 : errno;
  FHandle = -1;
  if (code == 0)
    return {};
  Discard();
  return PosixError(WriteFileAction, FPath, code);
}

// The room is reserved first, so that a full disk fails before a byte of
// the old content is overwritten (where the file system can reserve).
int TPosixReplacement::WriteInPlace() {
  const auto size = static_cast<off_t>(FInPlaceContent.size());
  if (size > 0 && ::fallocate(FHandle, 0, 0, size) != 0 && errno != EOPNOTSUPP)
    return errno;
  for (off_t done = 0; done < size;) {
    const ssize_t written = ::pwrite(FHandle, FInPlaceContent.data() + done,
                                     static_cast<std::size_t>(size - done), done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return written < 0 ? errno : EIO;
    done += written;
  }
  return ::ftruncate(FHandle, size) == 0 ? 0 : errno;
}

TSystemError TPosixReplacement::Install() {
  if (FInPlace) {
    FInPlace = false;
    FInPlaceContent.clear();
    return {};
  }
  if (::rename(FTemporaryPath.c_str(), FTargetPath.c_str()) != 0) {
    const int code = errno;
    Discard();
    return PosixError(CreateFileAction, FPath, code);
  }
  FTemporaryPath.clear();
  ReleaseLock();
  const std::string folder = FolderOf(FTargetPath);
  FlushFolder(folder);
  replacement::RemoveStaleTemporaries(folder, FTargetPath.substr(folder.size()));
  return {};
}

class TPosixFileSystem final : public TFileSystem {
public:
  TSystemError OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) override;
  TSystemError BeginReplacement(const std::string& path,
                                std::unique_ptr<TFileReplacement>& replacement) override;
};

TSystemError TPosixFileSystem::OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) {
  // Not blocking: a FIFO would otherwise wait for a writer before the check
  // below could refuse it. Reading a regular file never blocks anyway.
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (handle < 0)
    return PosixError(OpenFileAction, path, errno);
  struct stat info {};
  if (::fstat(handle, &info) != 0) {
    const int code = errno;
    ::close(handle);
    return PosixError(OpenFileAction, path, code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(handle);
    if (S_ISDIR(info.st_mode))
      return PosixError(OpenFileAction, path, EISDIR);
    // A FIFO, a socket or a device is no settings file.
    return TSystemError(OpenFileAction, path, "Not a regular file");
  }
  file = std::make_unique<TPosixInputFile>(handle, static_cast<std::uint64_t>(info.st_size), path);
  return {};
}

TSystemError TPosixFileSystem::BeginReplacement(const std::string& path,
                                                std::unique_ptr<TFileReplacement>& replacement) {
  return replacement::Begin<TPosixReplacement>(path, replacement);
}

} // namespace

namespace replacement {

void RandomBytes(unsigned char* bytes, std::size_t count) noexcept {
  if (::getrandom(bytes, count, 0) == static_cast<ssize_t>(count))
    return;
  static std::atomic<unsigned long> calls = 0;
  const auto mix = static_cast<unsigned long>(::getpid()) ^ (++calls << 16) ^
                   static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(bytes));
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr)
    return names;
  while (const dirent* entry = ::readdir(listing))
    if (entry->d_type != DT_DIR)
      names.emplace_back(entry->d_name);
  ::closedir(listing);
  return names;
}

// A replacement in progress holds a lock on its temporary; a dead one's is
// gone.
void RemoveUnlessHeld(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (handle < 0)
    return;
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && SameFile(handle, path))
    ::unlink(path.c_str());
  ::close(handle);
}

} // namespace replacement

TFileSystem& TFileSystem::Default() {
  static TPosixFileSystem files;
  return files;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

} // namespace platform
