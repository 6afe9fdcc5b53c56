#include "config/ConfigFields.h"

#include "platform/Exceptions.h"
#include "platform/Memory.h"

#include <limits>
#include <new>

namespace {

constexpr const char* ReadErrorText = "Stream read error";
constexpr const char* WriteErrorText = "Stream write error";
constexpr std::uint64_t MaxLength = std::numeric_limits<std::int32_t>::max();

std::int32_t ReadLength(TReadStream& stream) {
  std::uint32_t raw = 0;
  TFieldReader{stream}(raw);
  return static_cast<std::int32_t>(raw);
}

void WriteLength(TWriteStream& stream, std::uint64_t length) {
  // A longer string or list cannot be described in the file's format.
  if (length > MaxLength)
    throw EWriteError(WriteErrorText);
  TFieldWriter{stream}(static_cast<std::uint32_t>(length));
}

// Reads length bytes, which the file is first checked to hold: a length from
// the file never reserves more memory than the file's size. One byte more is
// reserved for the list parser's end mark.
template <class Buffer> Buffer ReadBytes(TReadStream& stream, std::int32_t length) {
  const auto size = static_cast<std::size_t>(length);
  if (size > stream.Remaining())
    throw EReadError(ReadErrorText);
  Buffer bytes;
  try {
    bytes.reserve(size + 1);
    platform::AdviseLargeBuffer(bytes.data(), bytes.capacity());
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

} // namespace

void ReadCountedString(TReadStream& stream, std::string& text) {
  const std::int32_t length = ReadLength(stream);
  if (length <= 0) {
    text.clear();
    return;
  }
  text = ReadBytes<std::string>(stream, length);
}

void WriteCountedString(TWriteStream& stream, const std::string& text) {
  WriteLength(stream, text.size());
  stream.WriteBuffer(text.data(), text.size());
}

void ReadStringListBlock(TReadStream& stream, TStringList& list) {
  const std::int32_t count = ReadLength(stream);
  if (count < 0)
    throw EReadError(ReadErrorText);
  if (count == 0) {
    list.Clear();
    return;
  }
  TTextBuffer text = ReadBytes<TTextBuffer>(stream, count);
  try {
    TStringList lines;
    lines.SetText(std::move(text));
    list = std::move(lines);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

void WriteStringListBlock(TWriteStream& stream, const TStringList& list) {
  std::uint64_t length = 0;
  for (const std::string_view line : list)
    length += line.size() + 2;
  WriteLength(stream, length);
  for (const std::string_view line : list) {
    stream.WriteBuffer(line.data(), line.size());
    stream.WriteBuffer("\r\n", 2);
  }
}
