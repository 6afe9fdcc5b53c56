#pragma once
// Buffered byte streams over the settings file. Every failure is raised as the
// exception the settings store reports; where the system failed, its error,
// naming the file and the reason, goes with the exception as its cause.

#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reads a file from its start. A read that cannot be filled completely raises
// EReadError ("Stream read error").
class TReadStream {
public:
  // Raises EFOpenError when the file cannot be opened for reading.
  TReadStream(const std::string& fileName, platform::TFileSystem& files);

  void ReadBuffer(void* destination, std::size_t count);
  // Passes over count bytes, which the file must hold, without reading them.
  void Skip(std::uint64_t count);
  // Bytes left between the current position and the end of the file.
  std::uint64_t Remaining() const noexcept;

private:
  std::unique_ptr<platform::TInputFile> FFile;
  std::vector<char> FBuffer;
  std::size_t FBufferStart = 0;
  std::size_t FBufferEnd = 0;
  std::uint64_t FFetched = 0; // bytes taken from the file so far
};

// Writes a new version of a file; the old file is replaced only by Commit, so
// a stream destroyed before then leaves it as it was.
class TWriteStream {
public:
  // Raises EFCreateError when the new file cannot be created.
  TWriteStream(const std::string& fileName, platform::TFileSystem& files);

  // Raises EWriteError when the bytes cannot be written.
  void WriteBuffer(const void* source, std::size_t count);
  // Makes the written bytes the file's content: EWriteError when they cannot
  // be flushed to disk, EFCreateError when the file cannot be replaced.
  void Commit();

private:
  void FlushBuffer();

  std::unique_ptr<platform::TFileReplacement> FFile;
  std::vector<char> FBuffer;
};
