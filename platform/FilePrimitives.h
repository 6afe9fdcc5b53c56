#pragma once
// The calls on files that differ from system to system, behind one narrow
// interface. The file layer (Files.cpp) writes its sequences and every
// policy once over it: which steps a save takes and in what order, what it
// refuses, which file an error names, when a hold is waited out, when the
// file is rewritten in place. A system's implementation only makes its calls
// and says what its failure codes mean; tests put one of their own in its
// place, which fails, holds, shortens and cuts the power where they choose.
//
// A failure is the system's code (errno, GetLastError), which the layer
// turns into its error, with what was being done and to what.

#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A failed call: the system's code, or the launcher's own text where the
// system has no code for what was refused. Empty is success.
struct TCode {
  unsigned long Value = 0;
  const char* Text = nullptr;
  explicit operator bool() const noexcept { return Value != 0 || Text != nullptr; }
};

// What a failure means to the layer's policies.
enum class TMeaning {
  Other,
  Taken,        // the name is taken (the next temporary's is tried)
  Held,         // another program holds the file for a moment (tried again for a while)
  NoRight,      // the permission bits refuse it (a folder the user may not write)
  NotPermitted, // only the file's owner or the administrator may (giving a file away)
};

// The refusals the layer makes itself, in the system's words where it has them.
enum class TRefusal {
  Folder,       // a folder where the file should be
  ReadOnly,     // a file marked read-only
  TooManyLinks, // symbolic links that lead on and on
  NoMemory,
};

enum class TFileKind { None, Regular, Folder, Other };

// What the layer looks at of a file.
struct TFileProperties {
  TFileKind Kind = TFileKind::None;
  std::uint64_t Size = 0;
  std::uint32_t Mode = 0;  // Linux: the permission bits; Windows: the attributes
  std::uint32_t Owner = 0; // Linux only; 0 on Windows, whose files have no such owner
  std::uint32_t Group = 0; // likewise
  bool ReadOnly = false;   // Windows' read-only attribute; Linux has permission bits only
};

// A file the system has open; closed when destroyed, unless Close was called.
class TOpenFile {
public:
  virtual ~TOpenFile() = default;
  // Its kind and size, and on Linux its owner, group and mode; Windows'
  // attributes come from a path's Examine only.
  virtual TCode Describe(TFileProperties& properties) = 0;
  // Reads up to count bytes; got is 0 at the end.
  virtual TCode Read(void* buffer, std::size_t count, std::size_t& got) = 0;
  virtual TCode Skip(std::uint64_t count) = 0;
  // Writes some of count bytes at the position, at least one.
  virtual TCode WriteSome(const void* data, std::size_t count, std::size_t& written) = 0;
  // The same at offset, the position left alone.
  virtual TCode WriteSomeAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t& written) = 0;
  // Reserves room for size bytes where the file system can (the file may
  // grow to size); where it cannot, nothing is done.
  virtual TCode Reserve(std::uint64_t size) = 0;
  virtual TCode Truncate(std::uint64_t size) = 0;
  // Linux: fchown. Windows files have no such owner: never asked there, as
  // their properties name none.
  virtual TCode SetOwner(std::uint32_t owner, std::uint32_t group) = 0;
  // Linux: the permission bits; Windows: the attributes a file keeps
  // through a replacement (hidden, system, archive, not content-indexed).
  virtual TCode SetMode(std::uint32_t mode) = 0;
  // Makes what was written reach the disk.
  virtual TCode Sync() = 0;
  // Closes the file; the code of a close that failed. Never tried again.
  virtual TCode Close() = 0;
  // Closes a just created file and removes it if path still leads to it.
  virtual void Abandon(const std::string& path) = 0;
};

class TFilePrimitives {
public:
  virtual ~TFilePrimitives() = default;

  // --- What the system's codes say -------------------------------------------
  // The system's sentence for a failure ("No such file or directory").
  virtual std::string Reason(TCode code) = 0;
  virtual TMeaning Meaning(TCode code) = 0;
  virtual TCode Code(TRefusal refusal) = 0;

  // --- Paths -----------------------------------------------------------------
  // Whether c ends a path's folder: '/' on Linux; '\', '/' and ':' on Windows.
  virtual bool IsSeparator(char c) = 0;
  // One step along a symbolic link at path: isLink false when path is none;
  // else target is where it leads, as a full path.
  virtual TCode FollowLink(const std::string& path, bool& isLink, std::string& target) = 0;
  // The file at path, links followed; Kind None when nothing is there.
  virtual TCode Examine(const std::string& path, TFileProperties& properties) = 0;
  // Whether this user may write the existing file at path: on Windows, once
  // no other program holds it.
  virtual TCode CheckWritable(const std::string& path) = 0;

  // --- Opening ---------------------------------------------------------------
  // Opens an existing file for reading, never blocking (on Windows not
  // shared with programs that would write it).
  virtual TCode OpenForReading(const std::string& path, std::unique_ptr<TOpenFile>& file) = 0;
  // Creates the file at path for writing, failing when the name is taken.
  virtual TCode CreateExclusive(const std::string& path, std::unique_ptr<TOpenFile>& file) = 0;
  // Marks the just created file at path as in use until lock is closed, on a
  // file of its own; fails when the name no longer leads to it.
  virtual TCode Lock(const std::string& path, std::unique_ptr<TOpenFile>& lock) = 0;
  // The existing file at path itself, opened for writing, links not followed.
  virtual TCode OpenForRewriting(const std::string& path, std::unique_ptr<TOpenFile>& file) = 0;

  // --- Folders -----------------------------------------------------------------
  // Puts the file at from in to's place, at once (to's old content or the new).
  virtual TCode RenameOver(const std::string& from, const std::string& to) = 0;
  // Makes the changes of names in folder reach the disk, where the system needs it.
  virtual TCode SyncFolder(const std::string& folder) = 0;
  // Whether another program holds the file at path so that it cannot be replaced.
  virtual bool HeldByAnother(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
  // The names of the files in folder (the current folder when empty), not of
  // its subfolders; none when it cannot be read.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // Removes the file at path unless a replacement in progress holds it.
  virtual void RemoveUnlessHeld(const std::string& path) = 0;

  // --- Else ----------------------------------------------------------------------
  virtual void Pause(unsigned milliseconds) = 0;
  // Fills bytes with the system's random bytes; where it has none to give,
  // with bytes that still differ from process to process and call to call.
  virtual void RandomBytes(unsigned char* bytes, std::size_t count) = 0;

  // The running system's.
  static TFilePrimitives& System();
};

// The file layer over primitives: TFileSystem::Default() is the one over
// the system's; tests make one over theirs.
std::unique_ptr<TFileSystem> FileSystemOver(TFilePrimitives& primitives);

} // namespace platform
