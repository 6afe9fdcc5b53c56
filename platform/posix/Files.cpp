// The file primitives on Linux, over POSIX descriptors: each makes its calls
// and says what errno means; every decision is the file layer's.

#include "platform/FilePrimitives.h"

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

namespace {

// Carries out file operations as direct system calls and hands each failure back as a TCode
// holding errno, which Reason and Meaning interpret afterwards. The primitives object opens or
// creates files and returns them as TOpenFile objects, each owning one descriptor. Saves running
// side by side are kept apart by flock: Lock takes the temporary and checks that its name still
// leads to it, while RemoveUnlessHeld deletes just what it can lock at once. As errno lasts only
// until another call changes it, it is read straight after the call that failed.
TCode Errno() noexcept { return TCode{static_cast<unsigned long>(errno)}; }
TCode Code(int value) noexcept { return TCode{static_cast<unsigned long>(value)}; }
TCode Result(bool done) noexcept { return done ? TCode{} : Errno(); }

TFileKind KindOf(mode_t mode) noexcept {
  if (S_ISREG(mode))
    return TFileKind::Regular;
  return S_ISDIR(mode) ? TFileKind::Folder : TFileKind::Other;
}

void Fill(const struct stat& info, TFileProperties& properties) noexcept {
  properties.Kind = KindOf(info.st_mode);
  properties.Size = static_cast<std::uint64_t>(info.st_size);
  // The mask keeps the permission bits with setuid, setgid and sticky; the file type bits have
  // already gone into Kind.
  properties.Mode = info.st_mode & 07777;
  properties.Owner = info.st_uid;
  properties.Group = info.st_gid;
  properties.ReadOnly = false;
}

// Compares device and inode. lstat does not follow a link, so a symbolic link now standing at path
// counts as another file even when it leads to the opened one.
bool SameFile(int descriptor, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

class TPosixFile final : public TOpenFile {
public:
  explicit TPosixFile(int descriptor) : FDescriptor(descriptor) {}
  ~TPosixFile() override {
    if (FDescriptor >= 0)
      ::close(FDescriptor);
  }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  TCode Describe(TFileProperties& properties) override {
    struct stat info {};
    if (::fstat(FDescriptor, &info) != 0)
      return Errno();
    Fill(info, properties);
    return {};
  }

  TCode Read(void* buffer, std::size_t count, std::size_t& got) override {
    for (;;) {
      const ssize_t result = ::read(FDescriptor, buffer, count);
      if (result >= 0) {
        got = static_cast<std::size_t>(result);
        return {};
      }
      if (errno != EINTR)
        return Errno();
    }
  }

  TCode Skip(std::uint64_t count) override {
    return Result(::lseek(FDescriptor, static_cast<off_t>(count), SEEK_CUR) >= 0);
  }

  TCode WriteSome(const void* data, std::size_t count, std::size_t& written) override {
    return Written([&] { return ::write(FDescriptor, data, count); }, written);
  }

  // pwrite leaves the read and write position where it was, so these writes do not disturb a
  // sequence of WriteSome calls.
  TCode WriteSomeAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t& written) override {
    return Written([&] { return ::pwrite(FDescriptor, data, count, static_cast<off_t>(offset)); }, written);
  }

  // A file system that cannot reserve (EOPNOTSUPP) allocates on write.
  TCode Reserve(std::uint64_t size) override {
    // With mode 0 fallocate also lengthens the file: reserving 4096 bytes for an empty file makes
    // its size 4096, so writing less leaves zeros at the end until Truncate cuts them.
    return Result(::fallocate(FDescriptor, 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP);
  }

  TCode Truncate(std::uint64_t size) override { return Result(::ftruncate(FDescriptor, static_cast<off_t>(size)) == 0); }
  // Comes before SetMode when both are wanted, as a change of owner can clear the setuid and
  // setgid bits.
  TCode SetOwner(std::uint32_t owner, std::uint32_t group) override {
    return Result(::fchown(FDescriptor, owner, group) == 0);
  }
  TCode SetMode(std::uint32_t mode) override { return Result(::fchmod(FDescriptor, mode) == 0); }
  TCode Sync() override { return Result(::fsync(FDescriptor) == 0); }

  TCode Close() override {
    const int descriptor = FDescriptor;
    // Forgotten before the close, even one that fails: Linux frees the number anyway, and a second
    // close from the destructor could hit a file opened since under the same number.
    FDescriptor = -1;
    return Result(::close(descriptor) == 0);
  }

  void Abandon(const std::string& path) override {
    // Needs the descriptor still open: after Close fstat fails and nothing is removed. A file that
    // someone else has put at path stays.
    if (SameFile(FDescriptor, path))
      ::unlink(path.c_str());
  }

  int Descriptor() const noexcept { return FDescriptor; }

private:
  // A write's count of bytes, at least one; tried again when a signal came.
  template <class Write> static TCode Written(Write write, std::size_t& written) {
    for (;;) {
      const ssize_t result = write();
      if (result > 0) {
        written = static_cast<std::size_t>(result);
        return {};
      }
      // No progress counts as an error, or a caller looping until all bytes are written would
      // never end.
      if (result == 0)
        return Code(EIO);
      if (errno != EINTR)
        return Errno();
    }
  }

  int FDescriptor;
};

// Takes the result of open as it is: a negative one becomes the error and leaves file unchanged,
// any other is owned by the new object from here on.
TCode Opened(int descriptor, std::unique_ptr<TOpenFile>& file) {
  if (descriptor < 0)
    return Errno();
  file = std::make_unique<TPosixFile>(descriptor);
  return {};
}

class TPosixPrimitives final : public TFilePrimitives {
public:
  std::string Reason(TCode code) override {
    return code.Text != nullptr ? code.Text : std::strerror(static_cast<int>(code.Value));
  }

  TMeaning Meaning(TCode code) override {
    switch (code.Value) {
    case EEXIST:
      return TMeaning::Taken;
    case EACCES:
      return TMeaning::NoRight;
    case EPERM:
      return TMeaning::NotPermitted;
    default:
      return TMeaning::Other; // Linux has no holds
    }
  }

  TCode Code(TRefusal refusal) override {
    switch (refusal) {
    case TRefusal::Folder:
      return platform::Code(EISDIR);
    case TRefusal::ReadOnly:
      return platform::Code(EACCES);
    case TRefusal::TooManyLinks:
      return platform::Code(ELOOP);
    case TRefusal::NoMemory:
      break;
    }
    // NoMemory ends here, as would a value outside the enumeration.
    return platform::Code(ENOMEM);
  }

  bool IsSeparator(char c) override { return c == '/'; }

  TCode FollowLink(const std::string& path, bool& isLink, std::string& target) override {
    for (;;) {
      struct stat info {};
      // A path that cannot be looked at, for example one that does not exist yet, counts as no
      // link and no error. Only one link is followed per call, so a chain takes several.
      isLink = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
      if (!isLink)
        return {};
      // One byte more than the link's length shows a cut: for 11 bytes the buffer has 12, and a
      // result of 12 means that the target has grown and may be incomplete.
      target.assign(static_cast<std::size_t>(info.st_size) + 1, '\0');
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0)
        return Errno();
      if (static_cast<std::size_t>(length) >= target.size())
        continue; // the link changed while being read: look again
      target.resize(static_cast<std::size_t>(length));
      // A relative target starts from the link's own folder: "/a/b/link" leading to "../c" gives
      // "/a/b/../c". Without a slash in path, rfind's npos plus 1 is 0 and nothing is put in
      // front.
      if (!target.starts_with('/'))
        target = path.substr(0, path.rfind('/') + 1) + target;
      return {};
    }
  }

  TCode Examine(const std::string& path, TFileProperties& properties) override {
    properties = {};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
      return errno == ENOENT ? TCode{} : Errno();
    Fill(info, properties);
    return {};
  }

  // A rename needs write permission on the folder, not on the file it replaces, so a
  // write-protected file shows only by asking. access answers for the real user.
  TCode CheckWritable(const std::string& path) override { return Result(::access(path.c_str(), W_OK) == 0); }

  // Not blocking: a FIFO would otherwise wait for a writer before the layer
  // could refuse it. Reading a regular file never blocks anyway.
  TCode OpenForReading(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    return Opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), file);
  }

  TCode CreateExclusive(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, which Meaning reports
    // as Taken. The umask narrows 0666.
    return Opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666), file);
  }

  // The lock is flock's, held on a descriptor of its own, so that closing the
  // written one is still checked before the rename. Another save may have
  // taken the temporary for a dead one's and removed it before the lock: the
  // name then leads elsewhere, or nowhere.
  TCode Lock(const std::string& path, std::unique_ptr<TOpenFile>& lock) override {
    std::unique_ptr<TOpenFile> opened;
    if (const TCode code = Opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW), opened))
      return code;
    const int descriptor = static_cast<TPosixFile&>(*opened).Descriptor();
    // Waits while a cleaning save holds the lock for its check; the name is compared only
    // afterwards, when no such save can remove it any more.
    if (::flock(descriptor, LOCK_EX) != 0)
      return Errno();
    if (!SameFile(descriptor, path))
      return platform::Code(ENOENT);
    lock = std::move(opened);
    return {};
  }

  TCode OpenForRewriting(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    // Neither creates nor truncates: the old content stays until it is written over. A link at
    // path is refused, and a FIFO without a reader fails instead of waiting.
    return Opened(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK), file);
  }

  TCode RenameOver(const std::string& from, const std::string& to) override {
    return Result(::rename(from.c_str(), to.c_str()) == 0);
  }

  // A rename reaches the disk once its folder is synced.
  TCode SyncFolder(const std::string& folder) override {
    std::unique_ptr<TOpenFile> opened;
    if (const TCode code =
            Opened(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), opened))
      return code;
    return opened->Sync();
  }

  bool HeldByAnother(const std::string&) override { return false; }

  void Remove(const std::string& path) override { ::unlink(path.c_str()); }

  std::vector<std::string> FileNames(const std::string& folder) override {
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
  void RemoveUnlessHeld(const std::string& path) override {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
      return;
    // LOCK_NB gives up at once on a temporary in use. The name is removed while the lock is still
    // held, so a save waiting in Lock finds it gone and gets ENOENT.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && SameFile(descriptor, path))
      ::unlink(path.c_str());
    ::close(descriptor);
  }

  void Pause(unsigned milliseconds) override {
    // 1500 milliseconds become 1 second and 500000000 nanoseconds. After a signal nanosleep stores
    // the time left in pause, so the loop sleeps only the rest.
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }

  void RandomBytes(unsigned char* bytes, std::size_t count) override {
    if (::getrandom(bytes, count, 0) == static_cast<ssize_t>(count))
      return;
    static std::atomic<unsigned long> calls = 0;
    // The process id separates processes and the counter separates calls, also those from several
    // threads, since it is atomic.
    const auto mix = static_cast<unsigned long>(::getpid()) ^ (++calls << 16) ^
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(bytes));
    for (std::size_t i = 0; i < count; ++i)
      bytes[i] = static_cast<unsigned char>(mix >> (i * 5));
  }
};

} // namespace

TFilePrimitives& TFilePrimitives::System() {
  // Built at the first call, which C++ makes safe between threads; it has no fields, so all
  // callers can share it.
  static TPosixPrimitives primitives;
  return primitives;
}

} // namespace platform
