// The file layer's sequences and policies, the same on every system, over
// the system's primitives (FilePrimitives.h): the read of a file, and its
// replacement through a temporary beside it.

#include "platform/Files.h"

#include "platform/FilePrimitives.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

using namespace primitives;

// --- Holds ------------------------------------------------------------------

// A virus scanner, an indexer, a second launcher or the game may hold the
// settings file or the new temporary for a moment. Such a hold is waited
// out, with a growing pause, for about two seconds in all: long enough for
// a scanner's look at a small file, short enough that a player who pressed
// Launch! still sees the game start at once when nothing holds it.
constexpr unsigned FirstPauseMs = 10;
constexpr unsigned LongestPauseMs = 250;
constexpr unsigned HoldWaitMs = 2000;

// Tries attempt on the file at path until it succeeds, or fails otherwise
// than by a hold, or the wait is over; returns the last failure. A folder
// where the file should be is refused as a hold would be, and is no hold.
template <class Attempt> TCode WaitingOutHolds(const std::string& path, Attempt attempt) {
  unsigned waited = 0;
  unsigned pause = FirstPauseMs;
  for (;;) {
    const TCode code = attempt();
    if (!code || !IsHeld(code) || waited >= HoldWaitMs || IsFolder(path))
      return code;
    Pause(pause);
    waited += pause;
    pause = std::min(pause * 2, LongestPauseMs);
  }
}

std::string FolderOf(const std::string& path) {
  const auto end = std::find_if(path.rbegin(), path.rend(), IsSeparator);
  return std::string(path.begin(), end.base());
}

// --- The temporaries --------------------------------------------------------

constexpr int NameTries = 100;
constexpr std::size_t RandomLength = 8;
constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Whether found names a temporary of a replacement of the file name:
// ".<name>.<letters or digits>.tmp".
bool IsTemporaryName(const std::string& found, const std::string& name) {
  const std::string prefix = "." + name + ".";
  const std::string suffix = ".tmp";
  if (found.size() <= prefix.size() + suffix.size() || !found.starts_with(prefix) || !found.ends_with(suffix))
    return false;
  const std::string middle = found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
  return std::all_of(middle.begin(), middle.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// A temporary's path, new each time: 8 random lower-case letters or digits,
// as Windows' file names do not tell cases apart.
std::string TemporaryPath(const std::string& folder, const std::string& name) {
  unsigned char bytes[RandomLength] = {};
  RandomBytes(bytes, sizeof bytes);
  std::string path = folder + "." + name + ".";
  for (const unsigned char byte : bytes)
    path += Alphabet[byte % (sizeof Alphabet - 1)];
  return path + ".tmp";
}

// Removes the temporaries that replacements of folder + name left when they
// were killed; one that a replacement in progress holds stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  for (const std::string& found : FileNames(folder))
    if (IsTemporaryName(found, name))
      RemoveUnlessHeld(folder + found);
}

// --- Reading ------------------------------------------------------------------

class TSystemInputFile final : public TInputFile {
public:
  TSystemInputFile(THandle handle, std::uint64_t size, std::string path)
      : FHandle(handle), FSize(size), FPath(std::move(path)) {}
  ~TSystemInputFile() override { (void)primitives::Close(FHandle); }
  TSystemInputFile(const TSystemInputFile&) = delete;
  TSystemInputFile& operator=(const TSystemInputFile&) = delete;

  std::uint64_t Size() const noexcept override { return FSize; }

  TSystemError Read(void* buffer, std::size_t count, std::size_t& got) override {
    if (const TCode code = primitives::Read(FHandle, buffer, count, got))
      return Error(ReadFileAction, FPath, code);
    return {};
  }

  TSystemError Skip(std::uint64_t count) override {
    if (const TCode code = primitives::Skip(FHandle, count))
      return Error(ReadFileAction, FPath, code);
    return {};
  }

private:
  THandle FHandle;
  std::uint64_t FSize;
  std::string FPath; // for messages
};

// --- Replacing ----------------------------------------------------------------

// The replacement through a temporary beside the file, renamed over it.
//
// Where the system allows it (AllowsInPlace: on Linux a folder the user may
// not write, or another user's file that this user may write), the file is
// rewritten in place instead, which keeps all it has but its content: the
// new bytes are gathered in memory, and Flush writes them over the old ones,
// cuts the file to their length and flushes it. A failure before Flush
// leaves the file as it was; one during Flush is reported, but may leave the
// file damaged.
class TSystemReplacement final : public TFileReplacement {
public:
  ~TSystemReplacement() override { Discard(); }

  TSystemError Begin(const std::string& path);
  TSystemError KeepAttributes() override;
  TSystemError Write(const void* data, std::size_t count) override;
  TSystemError Flush() override;
  TSystemError Close() override;
  TSystemError Install() override;

private:
  // Removes what the replacement made; the old file stays as it is.
  void Discard() noexcept;
  // The error of a failed step, the save given up.
  TSystemError Failed(const char* action, const std::string& subject, TCode code);
  TSystemError BeginInPlace();

  THandle FHandle = NoHandle;
  THandle FLockHandle = NoHandle; // marks the temporary in use until the save ends
  std::string FPath;              // as the caller named it, for messages
  std::string FTargetPath;        // the file that is replaced, links followed
  std::string FTemporaryPath;
  TOldFile FOld;
  bool FInPlace = false;          // FHandle is the target itself, written by Flush
  std::string FInPlaceContent;    // what Flush writes there
};

void TSystemReplacement::Discard() noexcept {
  if (FHandle != NoHandle) {
    (void)primitives::Close(FHandle);
    FHandle = NoHandle;
  }
  FInPlace = false;
  FInPlaceContent.clear();
  if (!FTemporaryPath.empty()) {
    Remove(FTemporaryPath);
    FTemporaryPath.clear();
  }
  if (FLockHandle != NoHandle) {
    (void)primitives::Close(FLockHandle);
    FLockHandle = NoHandle;
  }
}

TSystemError TSystemReplacement::Failed(const char* action, const std::string& subject, TCode code) {
  Discard();
  return Error(action, subject, code);
}

TSystemError TSystemReplacement::Begin(const std::string& path) {
  FPath = path;
  FTargetPath = path;
  if (const TCode code = ResolveLinks(FTargetPath))
    return Error(CreateFileAction, FPath, code);
  if (const TCode code = Examine(FTargetPath, FOld))
    return Error(CreateFileAction, FPath, code);
  // A file the user may not write stays as it is, as writing it in place
  // would refuse; the rename alone would not. One that another program
  // holds would stop the rename too: it is waited out up front.
  if (FOld.Exists) {
    if (const TCode code = WaitingOutHolds(FTargetPath, [this] { return CheckWritable(FTargetPath); }))
      return Error(CreateFileAction, FPath, code);
  }

  const std::string folder = FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  RemoveStaleTemporaries(folder, name);
  // Each try a new name: one that is taken, or one that another save took
  // for a dead one's and removed in the moment before the lock.
  TCode last;
  for (int tries = 0; tries < NameTries; ++tries) {
    const std::string temporary = TemporaryPath(folder, name);
    THandle handle = NoHandle;
    if (const TCode code = CreateExclusive(temporary, handle)) {
      if (IsTaken(code)) {
        last = code;
        continue;
      }
      if (FOld.Exists && FOld.Regular && AllowsInPlace(TStep::CreateTemporary, code))
        return BeginInPlace();
      return Error(CreateFileAction, FPath, code);
    }
    THandle lock = NoHandle;
    if (const TCode code = Lock(temporary, lock)) {
      Abandon(handle, temporary);
      last = code;
      continue;
    }
    FHandle = handle;
    FLockHandle = lock;
    FTemporaryPath = temporary;
    return {};
  }
  return Error(CreateFileAction, FPath, last);
}

TSystemError TSystemReplacement::BeginInPlace() {
  if (const TCode code = OpenInPlace(FTargetPath, FHandle))
    return Error(CreateFileAction, FPath, code);
  FInPlace = true;
  return {};
}

TSystemError TSystemReplacement::KeepAttributes() {
  if (FInPlace || !FOld.Exists || !FOld.Regular)
    return {};
  const TCode code = KeepProperties(FHandle, FOld);
  if (!code)
    return {};
  Discard();
  if (AllowsInPlace(TStep::KeepProperties, code))
    return BeginInPlace();
  return Error(CreateFileAction, FPath, code);
}

TSystemError TSystemReplacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  if (FInPlace) {
    try {
      FInPlaceContent.append(next, count);
    } catch (const std::bad_alloc&) {
      return Error(WriteFileAction, FPath, NoMemory());
    }
    return {};
  }
  while (count > 0) {
    std::size_t written = 0;
    if (const TCode code = WriteSome(FHandle, next, count, written))
      return Error(WriteFileAction, FPath, code);
    next += written;
    count -= written;
  }
  return {};
}

TSystemError TSystemReplacement::Flush() {
  TCode code;
  if (FInPlace)
    code = RewriteInPlace(FHandle, FInPlaceContent);
  if (!code)
    code = Sync(FHandle);
  if (!code)
    return {};
  return Failed(WriteFileAction, FPath, code);
}

TSystemError TSystemReplacement::Close() {
  // A close is never tried again: after a failed one the handle is gone.
  const TCode code = primitives::Close(FHandle);
  FHandle = NoHandle;
  if (!code)
    return {};
  return Failed(WriteFileAction, FPath, code);
}

TSystemError TSystemReplacement::Install() {
  if (FInPlace) {
    FInPlace = false;
    FInPlaceContent.clear();
    return {};
  }
  const TCode code = WaitingOutHolds(FTargetPath, [this] { return RenameOver(FTemporaryPath, FTargetPath); });
  if (code) {
    // When the settings file is free, the temporary was refused (held by a
    // scanner, say): the account names it.
    const std::string temporary = IsHeld(code) && !HeldByAnother(FTargetPath) ? FTemporaryPath : std::string();
    return Failed(CreateFileAction, FPath, code).Through(temporary);
  }
  FTemporaryPath.clear();
  (void)primitives::Close(FLockHandle);
  FLockHandle = NoHandle;
  const std::string folder = FolderOf(FTargetPath);
  SyncFolder(folder);
  RemoveStaleTemporaries(folder, FTargetPath.substr(folder.size()));
  return {};
}

class TSystemFileSystem final : public TFileSystem {
public:
  TSystemError OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) override {
    THandle handle = NoHandle;
    std::uint64_t size = 0;
    // Not shared on Windows: a program that holds the file for a moment is
    // waited out.
    if (const TCode code = WaitingOutHolds(path, [&] { return primitives::OpenForReading(path, handle, size); }))
      return Error(OpenFileAction, path, code);
    file = std::make_unique<TSystemInputFile>(handle, size, path);
    return {};
  }

  TSystemError BeginReplacement(const std::string& path, std::unique_ptr<TFileReplacement>& replacement) override {
    auto made = std::make_unique<TSystemReplacement>();
    if (const TSystemError error = made->Begin(path))
      return error;
    replacement = std::move(made);
    return {};
  }
};

} // namespace

TFileSystem& TFileSystem::Default() {
  static TSystemFileSystem files;
  return files;
}

} // namespace platform
