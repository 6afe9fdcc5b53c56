#include "ConfigFields.h"

#include "Exceptions.h"

#include <algorithm>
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
    return std::string(static_cast<std::size_t>(length), '\0');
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
    list.clear();
    return;
  }
  std::string text = ReserveBytes(stream, count);
  stream.ReadBuffer(text.data(), text.size());
  try {
    list = ParseListText(text);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

void WriteStringListBlock(TWriteStream& stream, const TStringList& list) {
  std::uint64_t length = 0;
  for (const std::string& line : list)
    length += line.size() + 2;
  WriteLength(stream, length);
  for (const std::string& line : list) {
    stream.WriteBuffer(line.data(), line.size());
    stream.WriteBuffer("\r\n", 2);
  }
}

TStringList ParseListText(std::string_view text) {
  const std::string_view used = text.substr(0, text.find('\0'));
  TStringList lines;
  const auto breaks = std::max(std::count(used.begin(), used.end(), '\n'),
                               std::count(used.begin(), used.end(), '\r'));
  lines.reserve(static_cast<std::size_t>(breaks) + 1);

  std::size_t position = 0;
  while (position < used.size()) {
    const std::size_t end = std::min(used.find_first_of("\r\n", position), used.size());
    lines.emplace_back(used.substr(position, end - position));
    position = end;
    if (position < used.size() && used[position] == '\r')
      ++position;
    if (position < used.size() && used[position] == '\n')
      ++position;
  }
  return lines;
}
