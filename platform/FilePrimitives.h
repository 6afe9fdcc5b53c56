#pragma once
// The calls on files that differ from system to system, each a thin wrap of
// one or two of the system's own. The file layer (Files.cpp) writes its
// sequences and its policies once over these: which steps a save takes and
// in what order, which file an error names, when a hold is waited out, when
// the file is rewritten in place. Each system's Files.cpp gives them.
//
// A failure is the system's code (errno, GetLastError), which the layer
// turns into its error, with what was being done and to what.

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::primitives {

// An open file: a descriptor on Linux, a HANDLE on Windows.
using THandle = std::intptr_t;
inline constexpr THandle NoHandle = -1;

// A failed call: the system's code, or the launcher's own text where the
// system has no code for what was refused. Empty is success.
struct TCode {
  unsigned long Value = 0;
  const char* Text = nullptr;
  explicit operator bool() const noexcept { return Value != 0 || Text != nullptr; }
};

// The system's sentence for a failure ("No such file or directory").
std::string Reason(TCode code);
// The system's code for memory that ran out.
TCode NoMemory() noexcept;

inline TSystemError Error(const char* action, const std::string& subject, TCode code) {
  return TSystemError(action, subject, Reason(code));
}

// --- What a failure means to the layer's policies ---------------------------

// The name is taken: the next temporary's is tried.
bool IsTaken(TCode code) noexcept;
// Another program may hold the file for a moment (a scanner, an indexer):
// the call is tried again for a while. Linux has no such holds.
bool IsHeld(TCode code) noexcept;

// The steps after which a refused replacement may rewrite the file in place.
enum class TStep { CreateTemporary, KeepProperties };
// Whether this refusal at this step leaves the file itself writable while
// the replacement is not: on Linux a folder the user may not write, or
// another user's file that this one may write (the replacement would take
// it over). Windows never rewrites in place.
bool AllowsInPlace(TStep step, TCode code) noexcept;

// --- Paths --------------------------------------------------------------------

// Whether c ends a path's folder: '/' on Linux; '\', '/' and ':' on Windows.
bool IsSeparator(char c) noexcept;
// Follows symbolic links at path until it names something that is not one.
TCode ResolveLinks(std::string& path);
bool IsFolder(const std::string& path);

// What a replacement keeps of the file it replaces besides its content.
struct TOldFile {
  bool Exists = false;
  bool Regular = false;
  std::uint32_t Attributes = 0; // Linux: the permission bits; Windows: the attributes
  std::uint32_t Owner = 0;      // Linux only
  std::uint32_t Group = 0;      // Linux only
};
// Looks at the file at path, which need not exist; refuses one that a save
// must leave alone (a folder; on Windows a read-only file).
TCode Examine(const std::string& path, TOldFile& old);
// Whether this user may write the existing file at path: on Windows, once no
// other program holds it.
TCode CheckWritable(const std::string& path);

// --- Reading --------------------------------------------------------------------

// Opens an existing regular file for reading, never blocking (on Windows not
// shared with programs that would write it); gives its size.
TCode OpenForReading(const std::string& path, THandle& handle, std::uint64_t& size);
// Reads up to count bytes; got is 0 at the end.
TCode Read(THandle handle, void* buffer, std::size_t count, std::size_t& got);
TCode Skip(THandle handle, std::uint64_t count);

// --- Writing --------------------------------------------------------------------

// Creates the file at path, failing when the name is taken.
TCode CreateExclusive(const std::string& path, THandle& handle);
// Marks the just created file at path as in use until lock is closed, on a
// handle of its own; fails when the name no longer leads to it.
TCode Lock(const std::string& path, THandle& lock);
// Closes a just created file whose lock failed, and removes it if path still
// leads to it.
void Abandon(THandle handle, const std::string& path) noexcept;
// Gives the open new file the old one's properties.
TCode KeepProperties(THandle handle, const TOldFile& old);
// Writes some of count bytes, at least one.
TCode WriteSome(THandle handle, const void* data, std::size_t count, std::size_t& written);
// Makes what was written reach the disk.
TCode Sync(THandle handle);
// Closes the handle; the code of a close that failed.
TCode Close(THandle handle) noexcept;
// Puts the file at from in to's place, at once (to's old content or the new).
TCode RenameOver(const std::string& from, const std::string& to);
// Makes a rename in folder reach the disk, where the system needs it.
void SyncFolder(const std::string& folder) noexcept;
// Whether another program holds the file at path so that it cannot be replaced.
bool HeldByAnother(const std::string& path);
void Remove(const std::string& path) noexcept;
void Pause(unsigned milliseconds) noexcept;

// The file at path itself, opened for rewriting in place.
TCode OpenInPlace(const std::string& path, THandle& handle);
// Writes content over the file's old one and cuts it to content's length,
// room reserved first where the file system can, so that a full disk fails
// before a byte is overwritten.
TCode RewriteInPlace(THandle handle, const std::string& content);

// --- The temporaries' names -------------------------------------------------

// Fills bytes with the system's random bytes; where it has none to give,
// with bytes that still differ from process to process and call to call.
void RandomBytes(unsigned char* bytes, std::size_t count) noexcept;
// The names of the files in folder (the current folder when empty), not of
// its subfolders; none when it cannot be read.
std::vector<std::string> FileNames(const std::string& folder);
// Removes the temporary at path unless a replacement in progress holds it.
void RemoveUnlessHeld(const std::string& path) noexcept;

} // namespace platform::primitives
