#pragma once
// The settings file's building blocks: little-endian numbers, raw byte
// blocks, counted strings and string-list blocks, read and written through
// one visitor each so that loading and saving follow the same field list.

#include "config/FileStreams.h"
#include "config/StringList.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <string>

// A 32-bit signed byte length, then that many bytes. A length of 0 or less
// reads as an empty string.
void ReadCountedString(TReadStream& stream, std::string& text);
void WriteCountedString(TWriteStream& stream, const std::string& text);

// A 32-bit signed byte count, then the list text: every line followed by
// CR LF. The list changes only when its block was read whole.
void ReadStringListBlock(TReadStream& stream, TStringList& list);
void WriteStringListBlock(TWriteStream& stream, const TStringList& list);

template <class T>
concept StreamLoadable = requires(T& value, TReadStream& stream) { value.LoadFromStream(stream); };

template <class T>
concept StreamSaveable = requires(const T& value, TWriteStream& stream) { value.SaveToStream(stream); };

// Reads one field; a field is assigned only once all its bytes have arrived.
class TFieldReader {
public:
  explicit TFieldReader(TReadStream& stream) : FStream(stream) {}

  template <std::unsigned_integral T> void operator()(T& value) {
    unsigned char bytes[sizeof(T)];
    FStream.ReadBuffer(bytes, sizeof bytes);
    T result = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      result = static_cast<T>(result | static_cast<T>(static_cast<T>(bytes[i]) << (8 * i)));
    value = result;
  }
  template <std::size_t N> void operator()(std::array<std::uint8_t, N>& block) {
    std::array<std::uint8_t, N> bytes;
    FStream.ReadBuffer(bytes.data(), N);
    block = bytes;
  }
  void operator()(std::string& text) { ReadCountedString(FStream, text); }
  void operator()(TStringList& list) { ReadStringListBlock(FStream, list); }
  template <StreamLoadable T> void operator()(T& part) { part.LoadFromStream(FStream); }

private:
  TReadStream& FStream;
};

class TFieldWriter {
public:
  explicit TFieldWriter(TWriteStream& stream) : FStream(stream) {}

  template <std::unsigned_integral T> void operator()(const T& value) {
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    FStream.WriteBuffer(bytes, sizeof bytes);
  }
  template <std::size_t N> void operator()(const std::array<std::uint8_t, N>& block) {
    FStream.WriteBuffer(block.data(), N);
  }
  void operator()(const std::string& text) { WriteCountedString(FStream, text); }
  void operator()(const TStringList& list) { WriteStringListBlock(FStream, list); }
  template <StreamSaveable T> void operator()(const T& part) { part.SaveToStream(FStream); }

private:
  TWriteStream& FStream;
};
