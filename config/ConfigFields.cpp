#include "config/ConfigFields.h"

#include "config/Exceptions.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::uint64_t MaxLength = std::numeric_limits<std::int32_t>::max();

std::int32_t ReadLength(TReadStream& stream) {
  std::uint32_t raw = 0;
  TFieldReader{stream}(raw);
  return static_cast<std::int32_t>(raw);
}

void WriteLength(TWriteStream& stream, std::uint64_t length) {
  // A longer string or list cannot be described in the file's format.
  if (length > MaxLength)
    throw EWriteError(StreamWriteErrorText);
  TFieldWriter{stream}(static_cast<std::uint32_t>(length));
}

void CheckLength(TReadStream& stream, std::size_t size) {
  if (size > stream.Remaining())
    throw EReadError(StreamReadErrorText);
}

template <class Buffer> void Reserve(Buffer& bytes, std::size_t capacity) {
  try {
    bytes.reserve(capacity);
    platform::AdviseLargeBuffer(bytes.data(), bytes.capacity());
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(OutOfMemoryText);
  }
}

// Reads length bytes, which the file is first checked to hold: a length from
// the file never reserves more memory than the file's size.
std::string ReadText(TReadStream& stream, std::int32_t length) {
  const auto size = static_cast<std::size_t>(length);
  CheckLength(stream, size);
  std::string bytes;
  Reserve(bytes, size);
  bytes.resize(size);
  stream.ReadBuffer(bytes.data(), size);
  return bytes;
}

// A list's text is used up to its first zero byte only, so it is read a
// piece at a time and what follows a zero byte is passed over unread: memory
// follows the text that is kept, not the length the file claims. No goal of
// script/bench needs this: it keeps a list that claims 512 MiB and ends at a
// zero byte after a few from taking 512 MiB (ListTextAfterAZeroByteTakesNoMemory).
// One byte more is reserved for the list parser's end mark.
TTextBuffer ReadListText(TReadStream& stream, std::int32_t length) {
  constexpr std::size_t Piece = std::size_t{1} << 20;
  const auto size = static_cast<std::size_t>(length);
  CheckLength(stream, size);
  TTextBuffer text;
  // The first piece holds most lists whole; a longer one gets its full
  // length at once rather than growing step by step.
  Reserve(text, std::min(size, Piece) + 1);
  for (std::size_t done = 0; done < size;) {
    const std::size_t part = std::min(size - done, Piece);
    if (done + part + 1 > text.capacity())
      Reserve(text, size + 1);
    text.resize(done + part);
    stream.ReadBuffer(text.data() + done, part);
    const auto* zero = static_cast<const char*>(std::memchr(text.data() + done, '\0', part));
    done += part;
    if (zero != nullptr) {
      stream.Skip(size - done);
      text.resize(static_cast<std::size_t>(zero - text.data()) + 1);
      if (text.capacity() > 2 * text.size()) {
        TTextBuffer kept;
        Reserve(kept, text.size());
        kept.assign(text.begin(), text.end());
        text = std::move(kept);
      }
      break;
    }
  }
  return text;
}

} // namespace

void ReadCountedString(TReadStream& stream, std::string& text) {
  const std::int32_t length = ReadLength(stream);
  if (length <= 0) {
    text.clear();
    return;
  }
  text = ReadText(stream, length);
}

void WriteCountedString(TWriteStream& stream, const std::string& text) {
  WriteLength(stream, text.size());
  stream.WriteBuffer(text.data(), text.size());
}

void ReadStringListBlock(TReadStream& stream, TStringList& list) {
  const std::int32_t count = ReadLength(stream);
  if (count < 0)
    throw EReadError(StreamReadErrorText);
  if (count == 0) {
    list.Clear();
    return;
  }
  TTextBuffer text = ReadListText(stream, count);
  try {
    TStringList lines;
    lines.SetText(std::move(text));
    list = std::move(lines);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(OutOfMemoryText);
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
