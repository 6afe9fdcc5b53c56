#pragma once
// Files as the settings store needs them: a file opened for reading, and the
// replacement of a file that either completes or leaves the old one untouched.
//
// Paths are byte strings handed to the system unchanged: on Linux for example
// "/home/player/.local/share/Tavelune/GameCfg.cfg", on Windows
// "C:\Users\player\AppData\Roaming\Tavelune\GameCfg.cfg".

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An open file of the system: a descriptor on Linux, a HANDLE on Windows.
using TNativeHandle = std::intptr_t;
inline constexpr TNativeHandle NoNativeHandle = -1;

class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing regular file for reading, not shared with programs
  // that would write it; a folder, a FIFO or a device is refused, and
  // opening never waits. Fails as "Cannot open file".
  TSystemError Open(const std::string& path);
  // The file's size when it was opened.
  std::uint64_t Size() const noexcept { return FSize; }
  // Reads up to count bytes into buffer; got is 0 at the end of the file.
  TSystemError Read(void* buffer, std::size_t count, std::size_t& got);
  // Moves the read position count bytes on without reading them.
  TSystemError Skip(std::uint64_t count);

private:
  TNativeHandle FHandle = NoNativeHandle;
  std::uint64_t FSize = 0;
};

// Replaces a file atomically: the new content goes to a temporary file in the
// same folder, which is flushed to disk and then put in the old one's place.
// Until Install succeeds the old file is untouched; the destructor removes the
// temporary of a replacement that did not complete, and a completed one
// removes those that replacements killed part-way left behind. A symbolic
// link is followed, so the link stays and its target is replaced; the
// target's permissions are kept, and on Linux its owner and group too.
//
// On Linux, where the temporary cannot be made (a folder the user may not
// write) or cannot be given the file's owner and group (another user's file
// that this user may write), but the file itself may be written, the file is
// rewritten in place instead, which keeps all it has but its content: the
// new bytes are gathered in memory, room for them is reserved, and Finish
// writes them over the old ones, cuts the file to their length and flushes
// it. A failure before Finish leaves the file as it was; one during Finish
// is reported, but may leave the file damaged.
//
// Begin and Install fail as "Cannot create file", naming the path.
class FileReplacement {
public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary.
  TSystemError Begin(const std::string& path);
  // Writes all count bytes, or fails.
  TSystemError Write(const void* data, std::size_t count);
  // Flushes the temporary to disk and closes it.
  TSystemError Finish();
  // Puts the finished temporary in the target's place.
  TSystemError Install();

private:
  void Discard() noexcept;
  void ReleaseLock() noexcept;
  // The rewrite in place, where a system offers it.
  TSystemError BeginInPlace();
  int WriteInPlace();

  TNativeHandle FHandle = NoNativeHandle;
  TNativeHandle FLockHandle = NoNativeHandle; // marks the temporary in use until the save ends
  std::string FPath;                          // as the caller named it, for messages
  std::string FTargetPath;                    // the file that is replaced, links followed
  std::string FTemporaryPath;
  bool FInPlace = false;       // FHandle is the target itself, written by Finish
  std::string FInPlaceContent; // what Finish writes there
};

// Whether two paths name one and the same file, links followed (a hard link
// or a symbolic link to it, not a copy): on Linux the same device and inode,
// on Windows the same volume and file index. False when either cannot be
// looked at.
bool IsSameFile(const std::string& first, const std::string& second);

} // namespace platform
