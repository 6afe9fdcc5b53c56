// The file primitives on Linux, over POSIX descriptors.

#include "platform/FilePrimitives.h"
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace primitives {

namespace {

constexpr int MaxSymbolicLinks = 40;

TCode Errno() noexcept { return TCode{static_cast<unsigned long>(errno)}; }
TCode Code(int value) noexcept { return TCode{static_cast<unsigned long>(value)}; }
int Descriptor(THandle handle) noexcept { return static_cast<int>(handle); }

bool SameFile(int handle, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(handle, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

std::string Reason(TCode code) { return code.Text != nullptr ? code.Text : std::strerror(static_cast<int>(code.Value)); }
TCode NoMemory() noexcept { return Code(ENOMEM); }

bool IsTaken(TCode code) noexcept { return code.Value == EEXIST; }
bool IsHeld(TCode) noexcept { return false; }

bool AllowsInPlace(TStep step, TCode code) noexcept {
  switch (step) {
  case TStep::CreateTemporary:
    return code.Value == EACCES; // a folder the user may not write, holding a file the user may
  case TStep::KeepProperties:
    return code.Value == EPERM; // another user's file that this one may write
  }
  return false;
}

bool IsSeparator(char c) noexcept { return c == '/'; }

TCode ResolveLinks(std::string& path) {
  for (int depth = 0; depth < MaxSymbolicLinks; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return {};
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
      return Errno();
    if (static_cast<std::size_t>(length) >= target.size())
      continue; // the link changed while being read: look again
    target.resize(static_cast<std::size_t>(length));
    if (!target.starts_with('/'))
      target = path.substr(0, path.rfind('/') + 1) + target;
    path = std::move(target);
  }
  return Code(ELOOP);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TCode Examine(const std::string& path, TOldFile& old) {
  struct stat info {};
  old = {};
  if (::stat(path.c_str(), &info) != 0)
    return {};
  if (S_ISDIR(info.st_mode))
    return Code(EISDIR);
  old.Exists = true;
  old.Regular = S_ISREG(info.st_mode);
  old.Attributes = info.st_mode & 07777;
  old.Owner = info.st_uid;
  old.Group = info.st_gid;
  return {};
}

TCode CheckWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0 ? TCode{} : Errno(); }

TCode OpenForReading(const std::string& path, THandle& handle, std::uint64_t& size) {
  // Not blocking: a FIFO would otherwise wait for a writer before the check
  // below could refuse it. Reading a regular file never blocks anyway.
  const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened < 0)
    return Errno();
  struct stat info {};
  TCode code;
  if (::fstat(opened, &info) != 0)
    code = Errno();
  else if (S_ISDIR(info.st_mode))
    code = Code(EISDIR);
  else if (!S_ISREG(info.st_mode))
    code.Text = "Not a regular file"; // a FIFO, a socket or a device is no settings file
  if (code) {
    ::close(opened);
    return code;
  }
  handle = opened;
  size = static_cast<std::uint64_t>(info.st_size);
  return {};
}

TCode Read(THandle handle, void* buffer, std::size_t count, std::size_t& got) {
  for (;;) {
    const ssize_t result = ::read(Descriptor(handle), buffer, count);
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return {};
    }
    if (errno != EINTR)
      return Errno();
  }
}

TCode Skip(THandle handle, std::uint64_t count) {
  return ::lseek(Descriptor(handle), static_cast<off_t>(count), SEEK_CUR) < 0 ? Errno() : TCode{};
}

TCode CreateExclusive(const std::string& path, THandle& handle) {
  const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (created < 0)
    return Errno();
  handle = created;
  return {};
}

// The lock is flock's, held on a descriptor of its own, so that closing the
// written one is still checked before the rename. Another save may have
// taken the temporary for a dead one's and removed it before the lock: the
// name then leads elsewhere, or nowhere.
TCode Lock(const std::string& path, THandle& lock) {
  const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (opened < 0)
    return Errno();
  TCode code;
  if (::flock(opened, LOCK_EX) != 0)
    code = Errno();
  else if (!SameFile(opened, path))
    code = Code(ENOENT);
  if (code) {
    ::close(opened);
    return code;
  }
  lock = opened;
  return {};
}

void Abandon(THandle handle, const std::string& path) noexcept {
  if (SameFile(Descriptor(handle), path))
    ::unlink(path.c_str());
  ::close(Descriptor(handle));
}

// The owner comes first, as changing it clears the set-user and set-group bits.
TCode KeepProperties(THandle handle, const TOldFile& old) {
  struct stat made {};
  if (::fstat(Descriptor(handle), &made) != 0)
    return Errno();
  if ((made.st_uid != old.Owner || made.st_gid != old.Group) && ::fchown(Descriptor(handle), old.Owner, old.Group) != 0)
    return Errno();
  return ::fchmod(Descriptor(handle), old.Attributes) == 0 ? TCode{} : Errno();
}

TCode WriteSome(THandle handle, const void* data, std::size_t count, std::size_t& written) {
  for (;;) {
    const ssize_t result = ::write(Descriptor(handle), data, count);
    if (result > 0) {
      written = static_cast<std::size_t>(result);
      return {};
    }
    if (result == 0)
      return Code(EIO);
    if (errno != EINTR)
      return Errno();
  }
}

TCode Sync(THandle handle) { return ::fsync(Descriptor(handle)) == 0 ? TCode{} : Errno(); }

TCode Close(THandle handle) noexcept { return ::close(Descriptor(handle)) == 0 ? TCode{} : Errno(); }

TCode RenameOver(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? TCode{} : Errno();
}

void SyncFolder(const std::string& folder) noexcept {
  const int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0)
    return;
  // The rename has already taken effect; a folder that cannot be flushed
  // (some file systems refuse) does not undo it, so this is best effort.
  (void)::fsync(handle);
  ::close(handle);
}

bool HeldByAnother(const std::string&) { return false; }

void Remove(const std::string& path) noexcept { ::unlink(path.c_str()); }

void Pause(unsigned milliseconds) noexcept {
  timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

TCode OpenInPlace(const std::string& path, THandle& handle) {
  const int opened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (opened < 0)
    return Errno();
  struct stat info {};
  if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
    const TCode code = S_ISREG(info.st_mode) ? Errno() : Code(EINVAL);
    ::close(opened);
    return code;
  }
  handle = opened;
  return {};
}

TCode RewriteInPlace(THandle handle, const std::string& content) {
  const int descriptor = Descriptor(handle);
  const auto size = static_cast<off_t>(content.size());
  if (size > 0 && ::fallocate(descriptor, 0, 0, size) != 0 && errno != EOPNOTSUPP)
    return Errno();
  for (off_t done = 0; done < size;) {
    const ssize_t written =
        ::pwrite(descriptor, content.data() + done, static_cast<std::size_t>(size - done), done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return written < 0 ? Errno() : Code(EIO);
    done += written;
  }
  return ::ftruncate(descriptor, size) == 0 ? TCode{} : Errno();
}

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
void RemoveUnlessHeld(const std::string& path) noexcept {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (handle < 0)
    return;
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && SameFile(handle, path))
    ::unlink(path.c_str());
  ::close(handle);
}

} // namespace primitives

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

} // namespace platform
