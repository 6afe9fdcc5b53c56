#include "ConfigFields.h"

#include "Exceptions.h"
#include "Memory.h"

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

// Room for a string of length bytes, which the file has already been checked
// to hold: a length from the file never reserves more than the file's size.
std::string ReserveBytes(TReadStream& stream, std::int32_t length) {
  if (static_cast<std::uint64_t>(length) > stream.Remaining())
    throw EReadError(ReadErrorText);
  try {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(length));
    platform::AdviseLargeBuffer(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

} // namespace

void ReadCountedString(TReadStream& stream, std::string& text) {
  const std::int32_t length = ReadLength(stream);
  if (length <= 0) {
    text.clear();
    return;
  }
  std::string bytes = ReserveBytes(stream, length);
  stream.ReadBuffer(bytes.data(), bytes.size());
  text = std::move(bytes);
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
  std::string text = ReserveBytes(stream, count);
  stream.ReadBuffer(text.data(), text.size());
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
