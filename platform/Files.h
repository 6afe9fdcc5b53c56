#pragma once
// Files as the settings store needs them, behind one seam: a file opened for
// reading, and the replacement of a file that either completes or leaves the
// old one untouched. The system's own file system is the default; tests put
// one in its place that fails whichever call they choose.
//
// Paths are as the program holds them: bytes on Linux, for example
// "/home/player/.local/share/Tavelune/GameCfg.cfg"; UTF-8 on Windows, for
// example "C:\Users\player\AppData\Roaming\Tavelune\GameCfg.cfg".

#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A file open for reading; closed when destroyed.
class TInputFile {
public:
  virtual ~TInputFile() = default;
  // The file's size when it was opened.
  virtual std::uint64_t Size() const noexcept = 0;
  // Reads up to count bytes into buffer; got is 0 at the end of the file.
  virtual TSystemError Read(void* buffer, std::size_t count, std::size_t& got) = 0;
  // Moves the read position count bytes on without reading them.
  virtual TSystemError Skip(std::uint64_t count) = 0;
};

// The new version of a file on its way to the old one's place: a temporary
// file in the same folder, its steps taken in this order:
//   KeepAttributes, Write as often as needed, Flush, Close, Install.
// Until Install succeeds the old file is untouched; destroyed before then,
// the replacement removes what it made. A symbolic link is followed, so the
// link stays and its target is replaced; one that cannot be followed fails.
// Beginning a replacement removes the temporaries that saves of the file
// left when they were killed, so that at most one is ever left; one that a
// save in progress holds stays.
class TFileReplacement {
public:
  virtual ~TFileReplacement() = default;
  // Gives the new file what the old one has besides its content: on Linux
  // its owner, group and permissions; on Windows its attributes (hidden,
  // system, archive, not content-indexed).
  virtual TSystemError KeepAttributes() = 0;
  // Writes all count bytes, or fails.
  virtual TSystemError Write(const void* data, std::size_t count) = 0;
  // Makes the written bytes reach the disk.
  virtual TSystemError Flush() = 0;
  virtual TSystemError Close() = 0;
  // Puts the new file in the old one's place.
  virtual TSystemError Install() = 0;
};

class TFileSystem {
public:
  virtual ~TFileSystem() = default;

  // Opens an existing regular file for reading (on Windows not shared with
  // programs that would write it; Linux has no such sharing); a folder, a
  // FIFO or a device is refused, and opening never blocks. Fails as
  // "Cannot open file", naming the path.
  virtual TSystemError OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) = 0;
  // Begins the replacement of the file at path (which need not exist yet).
  // Fails as "Cannot create file", naming the path.
  virtual TSystemError BeginReplacement(const std::string& path,
                                        std::unique_ptr<TFileReplacement>& replacement) = 0;

  // The system's file system.
  static TFileSystem& Default();
};

} // namespace platform
