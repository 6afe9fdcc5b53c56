#pragma once
// Files as the settings store needs them: a file opened for reading, and the
// replacement of a file that either completes or leaves the old one untouched.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// 0 for success, otherwise the operating system's error number.
using ErrorCode = int;

// The operating system's own text for an error, as it gives it.
std::string SystemErrorText(ErrorCode code);

class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file; a folder is refused as an error.
  ErrorCode Open(const std::string& path);
  // The file's size when it was opened.
  std::uint64_t Size() const noexcept { return FSize; }
  // Reads up to count bytes into buffer; got is 0 at the end of the file.
  ErrorCode Read(void* buffer, std::size_t count, std::size_t& got);

private:
  int FHandle = -1;
  std::uint64_t FSize = 0;
};

// Replaces a file atomically: the new content goes to a temporary file in the
// same folder, which is flushed to disk and then renamed over the old one.
// Until Install succeeds the old file is untouched; the destructor removes the
// temporary of a replacement that did not complete, and a completed one
// removes those that replacements killed part-way left behind.
class FileReplacement {
public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary. A symbolic link at path is followed, so the link
  // stays and its target is replaced; an existing target's mode is kept.
  ErrorCode Begin(const std::string& path);
  // Writes all count bytes, or fails.
  ErrorCode Write(const void* data, std::size_t count);
  // Flushes the temporary to disk and closes it.
  ErrorCode Finish();
  // Renames the finished temporary over the target and flushes the folder.
  ErrorCode Install();

private:
  void Discard() noexcept;
  void ReleaseLock() noexcept;

  int FHandle = -1;
  int FLockHandle = -1; // holds the temporary's lock until the save ends
  std::string FTargetPath;
  std::string FTemporaryPath;
};

} // namespace platform
