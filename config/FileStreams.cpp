/*
 * Moves the settings file's bytes through 64 KiB buffers, with large requests going past them.
 * Reading fetches a block when the buffer runs dry and counts what was fetched, from which the
 * bytes left are worked out. Writing gathers bytes for a replacement file, which takes the old
 * one's place only in Commit, the last call.
 */
#include "config/FileStreams.h"

#include "config/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

} // namespace

TReadStream::TReadStream(const std::string& fileName, platform::TFileSystem& files) {
  if (const platform::TSystemError error = files.OpenForReading(fileName, FFile))
    throw EFOpenError(error);
  FBuffer.resize(BufferSize);
}

std::uint64_t TReadStream::Remaining() const noexcept {
  // Bytes fetched but still buffered are not consumed: with 65536 fetched and 65526 of them
  // unread, 10 are consumed, and a file of 100000 has 99990 left.
  const std::uint64_t consumed = FFetched - (FBufferEnd - FBufferStart);
  return FFile->Size() > consumed ? FFile->Size() - consumed : 0;
}

void TReadStream::ReadBuffer(void* destination, std::size_t count) {
  char* next = static_cast<char*>(destination);
  while (count > 0) {
    // The file is read only once the buffer is empty, so a direct read keeps the order: with 10
    // bytes buffered, a request for 70000 copies those, then reads 69990 directly.
    if (FBufferStart == FBufferEnd) {
      std::size_t got = 0;
      // A large request goes straight to its destination, past the buffer.
      const bool direct = count >= FBuffer.size();
      if (const platform::TSystemError error =
              FFile->Read(direct ? next : FBuffer.data(), direct ? count : FBuffer.size(), got))
        throw EReadError(StreamReadErrorText, error);
      if (got == 0) // the file ends before what is read of it
        throw EReadError(StreamReadErrorText);
      FFetched += got;
      if (direct) {
        next += got;
        count -= got;
        continue;
      }
      FBufferStart = 0;
      FBufferEnd = got;
    }
    const std::size_t part = std::min(count, FBufferEnd - FBufferStart);
    std::memcpy(next, FBuffer.data() + FBufferStart, part);
    FBufferStart += part;
    next += part;
    count -= part;
  }
}

void TReadStream::Skip(std::uint64_t count) {
  if (count > Remaining())
    throw EReadError(StreamReadErrorText);
  const std::size_t buffered = static_cast<std::size_t>(
      std::min<std::uint64_t>(count, FBufferEnd - FBufferStart));
  FBufferStart += buffered;
  count -= buffered;
  if (count == 0)
    return;
  // The file's own position is already past the buffered bytes, so it skips only the rest.
  if (const platform::TSystemError error = FFile->Skip(count))
    throw EReadError(StreamReadErrorText, error);
  FFetched += count;
}

TWriteStream::TWriteStream(const std::string& fileName, platform::TFileSystem& files) {
  if (const platform::TSystemError error = files.BeginReplacement(fileName, FFile))
    throw EFCreateError(error);
  if (const platform::TSystemError error = FFile->KeepAttributes())
    throw EFCreateError(error);
  FBuffer.reserve(BufferSize);
}

void TWriteStream::WriteBuffer(const void* source, std::size_t count) {
  // Earlier bytes go out first, so a large write past the buffer stays in order and the insert
  // below never outgrows the capacity.
  if (FBuffer.size() + count > FBuffer.capacity())
    FlushBuffer();
  if (count >= FBuffer.capacity()) {
    if (const platform::TSystemError error = FFile->Write(source, count))
      throw EWriteError(StreamWriteErrorText, error);
    return;
  }
  const char* bytes = static_cast<const char*>(source);
  FBuffer.insert(FBuffer.end(), bytes, bytes + count);
}

void TWriteStream::FlushBuffer() {
  if (FBuffer.empty())
    return;
  if (const platform::TSystemError error = FFile->Write(FBuffer.data(), FBuffer.size()))
    throw EWriteError(StreamWriteErrorText, error);
  FBuffer.clear();
}

void TWriteStream::Commit() {
  FlushBuffer();
  if (const platform::TSystemError error = FFile->Flush())
    throw EWriteError(StreamWriteErrorText, error);
  if (const platform::TSystemError error = FFile->Close())
    throw EWriteError(StreamWriteErrorText, error);
  // Comes last, so a failed write, flush or close throws before the old file is touched.
  if (const platform::TSystemError error = FFile->Install())
    throw EFCreateError(error);
}
