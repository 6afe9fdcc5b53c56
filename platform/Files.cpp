// The file layer's sequences and policies, the same on every system, over
// the system's primitives (FilePrimitives.h): the read of a file, and its
// replacement through a temporary beside it.

#include "platform/Files.h"

#include "platform/FilePrimitives.h"

#include <algorithm>
#include <new>

namespace platform {

namespace {

// --- Holds ------------------------------------------------------------------

// A virus scanner, an indexer, a second launcher or the game may hold the
// settings file or the new temporary for a moment. Such a hold is waited
// out, with a growing pause, for about two seconds in all: long enough for
// a scanner's look at a small file, short enough that a player who pressed
// Launch! still sees the game start at once when nothing holds it.
constexpr unsigned FirstPauseMs = 10;
constexpr unsigned LongestPauseMs = 250;
constexpr unsigned HoldWaitMs = 2000;

// Symbolic links followed from one path before the save gives up, as Linux's
// own limit.
constexpr int MaxSymbolicLinks = 40;

// What a save or a load of one file asks of the primitives, with the
// policies that are not the system's.
class TFiles {
public:
  explicit TFiles(TFilePrimitives& system) : System(system) {}

  TSystemError Error(const char* action, const std::string& subject, TCode code) const {
    return TSystemError(action, subject, System.Reason(code));
  }
  bool Means(TCode code, TMeaning meaning) const { return code && System.Meaning(code) == meaning; }

  // Tries attempt on the file at path until it succeeds, or fails otherwise
  // than by a hold, or the wait is over; returns the last failure. A folder
  // where the file should be is refused as a hold would be, and is no hold.
  template <class Attempt> TCode WaitingOutHolds(const std::string& path, Attempt attempt) const {
    unsigned waited = 0;
    unsigned pause = FirstPauseMs;
    for (;;) {
      const TCode code = attempt();
      if (!Means(code, TMeaning::Held) || waited >= HoldWaitMs || IsFolder(path))
        return code;
      System.Pause(pause);
      waited += pause;
      pause = std::min(pause * 2, LongestPauseMs);
    }
  }

  bool IsFolder(const std::string& path) const {
    TFileProperties properties;
    return !System.Examine(path, properties) && properties.Kind == TFileKind::Folder;
  }

  std::string FolderOf(const std::string& path) const {
    const auto end = std::find_if(path.rbegin(), path.rend(), [this](char c) { return System.IsSeparator(c); });
    return std::string(path.begin(), end.base());
  }

  // Follows symbolic links at path until it names something that is not
  // one; a link that cannot be followed fails.
  TCode ResolveLinks(std::string& path) const {
    for (int depth = 0; depth < MaxSymbolicLinks; ++depth) {
      bool isLink = false;
      std::string target;
      if (const TCode code = System.FollowLink(path, isLink, target))
        return code;
      if (!isLink)
        return {};
      path = std::move(target);
    }
    return System.Code(TRefusal::TooManyLinks);
  }

  TFilePrimitives& System;
};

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
std::string TemporaryPath(TFilePrimitives& system, const std::string& folder, const std::string& name) {
  unsigned char bytes[RandomLength] = {};
  system.RandomBytes(bytes, sizeof bytes);
  std::string path = folder + "." + name + ".";
  for (const unsigned char byte : bytes)
    path += Alphabet[byte % (sizeof Alphabet - 1)];
  return path + ".tmp";
}

// Removes the temporaries that replacements of folder + name left when they
// were killed; one that a replacement in progress holds stays.
void RemoveStaleTemporaries(TFilePrimitives& system, const std::string& folder, const std::string& name) {
  for (const std::string& found : system.FileNames(folder))
    if (IsTemporaryName(found, name))
      system.RemoveUnlessHeld(folder + found);
}

// --- Reading ------------------------------------------------------------------

class TSystemInputFile final : public TInputFile {
public:
  TSystemInputFile(const TFiles& files, std::unique_ptr<TOpenFile> file, std::uint64_t size, std::string path)
      : FFiles(files), FFile(std::move(file)), FSize(size), FPath(std::move(path)) {}

  std::uint64_t Size() const noexcept override { return FSize; }

  TSystemError Read(void* buffer, std::size_t count, std::size_t& got) override {
    if (const TCode code = FFile->Read(buffer, count, got))
      return FFiles.Error(ReadFileAction, FPath, code);
    return {};
  }

  TSystemError Skip(std::uint64_t count) override {
    if (const TCode code = FFile->Skip(count))
      return FFiles.Error(ReadFileAction, FPath, code);
    return {};
  }

private:
  TFiles FFiles;
  std::unique_ptr<TOpenFile> FFile;
  std::uint64_t FSize;
  std::string FPath; // for messages
};

// Not shared on Windows: a program that holds the file for a moment is
// waited out. Only a regular file is a settings file: a FIFO, a socket or a
// device is refused, on every system with the same words.
TSystemError OpenForReading(const TFiles& files, const std::string& path, std::unique_ptr<TInputFile>& input) {
  std::unique_ptr<TOpenFile> file;
  TCode code = files.WaitingOutHolds(path, [&] { return files.System.OpenForReading(path, file); });
  TFileProperties properties;
  if (!code)
    code = file->Describe(properties);
  if (!code && properties.Kind == TFileKind::Folder)
    code = files.System.Code(TRefusal::Folder);
  else if (!code && properties.Kind != TFileKind::Regular)
    code.Text = "Not a regular file";
  if (code)
    return files.Error(OpenFileAction, path, code);
  input = std::make_unique<TSystemInputFile>(files, std::move(file), properties.Size, path);
  return {};
}

// --- Replacing ----------------------------------------------------------------

// The replacement through a temporary beside the file, renamed over it.
//
// Where the temporary cannot be made or given the old file's owner, yet the
// file itself may be written (on Linux a folder the user may not write, or
// another user's file that this user may write), the file is rewritten in
// place instead, which keeps all it has but its content: the new bytes are
// gathered in memory, and Flush reserves their room, writes them over the
// old ones, cuts the file to their length and syncs it. A failure before
// Flush leaves the file as it was; one during Flush is reported, but may
// leave the file damaged.
class TSystemReplacement final : public TFileReplacement {
public:
  explicit TSystemReplacement(const TFiles& files) : FFiles(files) {}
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
  TCode SetOwnerThenMode();
  TCode RewriteInPlace();

  TFiles FFiles;
  TFilePrimitives& System = FFiles.System;
  std::unique_ptr<TOpenFile> FFile;
  std::unique_ptr<TOpenFile> FLock; // marks the temporary in use until the save ends
  std::string FPath;                // as the caller named it, for messages
  std::string FTargetPath;          // the file that is replaced, links followed
  std::string FTemporaryPath;
  TFileProperties FOld;
  bool FInPlace = false;         // FFile is the target itself, written by Flush
  std::string FInPlaceContent;   // what Flush writes there
};

void TSystemReplacement::Discard() noexcept {
  FFile.reset();
  FInPlace = false;
  FInPlaceContent.clear();
  if (!FTemporaryPath.empty()) {
    System.Remove(FTemporaryPath);
    FTemporaryPath.clear();
  }
  FLock.reset();
}

TSystemError TSystemReplacement::Failed(const char* action, const std::string& subject, TCode code) {
  Discard();
  return FFiles.Error(action, subject, code);
}

TSystemError TSystemReplacement::Begin(const std::string& path) {
  FPath = path;
  FTargetPath = path;
  if (const TCode code = FFiles.ResolveLinks(FTargetPath))
    return FFiles.Error(CreateFileAction, FPath, code);
  // A file that cannot be looked at is taken as none: making the temporary
  // beside it then says why.
  if (System.Examine(FTargetPath, FOld))
    FOld = {};
  if (FOld.Kind == TFileKind::Folder)
    return FFiles.Error(CreateFileAction, FPath, System.Code(TRefusal::Folder));
  if (FOld.ReadOnly)
    return FFiles.Error(CreateFileAction, FPath, System.Code(TRefusal::ReadOnly));
  // A file the user may not write stays as it is, as writing it in place
  // would refuse; the rename alone would not. One that another program
  // holds would stop the rename too: it is waited out up front.
  if (FOld.Kind != TFileKind::None) {
    if (const TCode code = FFiles.WaitingOutHolds(FTargetPath, [this] { return System.CheckWritable(FTargetPath); }))
      return FFiles.Error(CreateFileAction, FPath, code);
  }

  // Before this save makes anything, so that the room dead ones fill is free.
  const std::string folder = FFiles.FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  RemoveStaleTemporaries(System, folder, name);
  // Each try a new name: one that is taken, or one that another save took
  // for a dead one's and removed in the moment before the lock.
  TCode last;
  for (int tries = 0; tries < NameTries; ++tries) {
    const std::string temporary = TemporaryPath(System, folder, name);
    std::unique_ptr<TOpenFile> file;
    if (const TCode code = System.CreateExclusive(temporary, file)) {
      if (FFiles.Means(code, TMeaning::Taken)) {
        last = code;
        continue;
      }
      if (FOld.Kind == TFileKind::Regular && FFiles.Means(code, TMeaning::NoRight))
        return BeginInPlace();
      return FFiles.Error(CreateFileAction, FPath, code);
    }
    std::unique_ptr<TOpenFile> lock;
    if (const TCode code = System.Lock(temporary, lock)) {
      file->Abandon(temporary);
      last = code;
      continue;
    }
    FFile = std::move(file);
    FLock = std::move(lock);
    FTemporaryPath = temporary;
    return {};
  }
  return FFiles.Error(CreateFileAction, FPath, last);
}

TSystemError TSystemReplacement::BeginInPlace() {
  std::unique_ptr<TOpenFile> file;
  TCode code = System.OpenForRewriting(FTargetPath, file);
  TFileProperties properties;
  if (!code)
    code = file->Describe(properties);
  if (!code && properties.Kind != TFileKind::Regular)
    code.Text = "Not a regular file"; // changed since it was examined
  if (code)
    return FFiles.Error(CreateFileAction, FPath, code);
  FFile = std::move(file);
  FInPlace = true;
  return {};
}

// The owner comes first, as changing it clears the set-user bit, and the
// set-group bit of a file its group may run; the mode is then set whole.
TCode TSystemReplacement::SetOwnerThenMode() {
  TFileProperties made;
  if (const TCode code = FFile->Describe(made))
    return code;
  if (made.Owner != FOld.Owner || made.Group != FOld.Group) {
    if (const TCode code = FFile->SetOwner(FOld.Owner, FOld.Group))
      return code;
  }
  return FFile->SetMode(FOld.Mode);
}

TSystemError TSystemReplacement::KeepAttributes() {
  if (FInPlace || FOld.Kind != TFileKind::Regular)
    return {};
  const TCode code = SetOwnerThenMode();
  if (!code)
    return {};
  Discard();
  // A replacement this user cannot give the old file's owner, the file
  // being writable: rewritten in place, which keeps its owner.
  if (FFiles.Means(code, TMeaning::NotPermitted))
    return BeginInPlace();
  return FFiles.Error(CreateFileAction, FPath, code);
}

TSystemError TSystemReplacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  if (FInPlace) {
    try {
      FInPlaceContent.append(next, count);
    } catch (const std::bad_alloc&) {
      return FFiles.Error(WriteFileAction, FPath, System.Code(TRefusal::NoMemory));
    }
    return {};
  }
  while (count > 0) {
    std::size_t written = 0;
    if (const TCode code = FFile->WriteSome(next, count, written))
      return FFiles.Error(WriteFileAction, FPath, code);
    next += written;
    count -= written;
  }
  return {};
}

// Room first, so that a full disk fails before a byte is overwritten.
TCode TSystemReplacement::RewriteInPlace() {
  const std::uint64_t size = FInPlaceContent.size();
  if (size > 0) {
    if (const TCode code = FFile->Reserve(size))
      return code;
  }
  for (std::uint64_t done = 0; done < size;) {
    std::size_t written = 0;
    if (const TCode code = FFile->WriteSomeAt(done, FInPlaceContent.data() + done,
                                              static_cast<std::size_t>(size - done), written))
      return code;
    done += written;
  }
  return FFile->Truncate(size);
}

TSystemError TSystemReplacement::Flush() {
  TCode code;
  if (FInPlace)
    code = RewriteInPlace();
  if (!code)
    code = FFile->Sync();
  if (!code)
    return {};
  return Failed(WriteFileAction, FPath, code);
}

TSystemError TSystemReplacement::Close() {
  // A close is never tried again: after a failed one the file is gone.
  const TCode code = FFile->Close();
  FFile.reset();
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
  const TCode code =
      FFiles.WaitingOutHolds(FTargetPath, [this] { return System.RenameOver(FTemporaryPath, FTargetPath); });
  if (code) {
    // Only a temporary refused as held (by a scanner, say) while the
    // settings file is free is named: for any other failure, or the settings
    // file held, the temporary is not what the player should look at.
    const bool temporaryHeld = FFiles.Means(code, TMeaning::Held) && !System.HeldByAnother(FTargetPath);
    const std::string temporary = temporaryHeld ? FTemporaryPath : std::string();
    return Failed(CreateFileAction, FPath, code).Through(temporary);
  }
  FTemporaryPath.clear();
  FLock.reset();
  const std::string folder = FFiles.FolderOf(FTargetPath);
  // The rename has already taken effect; a folder that cannot be synced
  // (some file systems refuse) does not undo it, so this is best effort.
  (void)System.SyncFolder(folder);
  // And those that saves beside this one left while it ran.
  RemoveStaleTemporaries(System, folder, FTargetPath.substr(folder.size()));
  return {};
}

class TLayeredFileSystem final : public TFileSystem {
public:
  explicit TLayeredFileSystem(TFilePrimitives& system) : FFiles(system) {}

  TSystemError OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) override {
    return platform::OpenForReading(FFiles, path, file);
  }

  TSystemError BeginReplacement(const std::string& path, std::unique_ptr<TFileReplacement>& replacement) override {
    auto made = std::make_unique<TSystemReplacement>(FFiles);
    if (const TSystemError error = made->Begin(path))
      return error;
    replacement = std::move(made);
    return {};
  }

private:
  TFiles FFiles;
};

} // namespace

std::unique_ptr<TFileSystem> FileSystemOver(TFilePrimitives& primitives) {
  return std::make_unique<TLayeredFileSystem>(primitives);
}

TFileSystem& TFileSystem::Default() {
  static TLayeredFileSystem files(TFilePrimitives::System());
  return files;
}

} // namespace platform
