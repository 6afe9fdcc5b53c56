#pragma once
// The settings file's bytes, built item by item in the file's order: the one
// spelling of its layout that the tests and the benchmarks write and expect.
// It is written apart from the settings store on purpose, so that a test of
// the store compares it with the layout, not with itself. Header-only and
// free of the test framework, for the benchmarks.

#include <cstdint>
#include <string>

namespace test {

// Little-endian pieces.
inline std::string U16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
inline std::string U32(std::uint32_t value) {
  return U16(static_cast<std::uint16_t>(value & 0xFFFF)) + U16(static_cast<std::uint16_t>(value >> 16));
}
// A 32-bit length followed by the bytes: a list's or a text's block.
inline std::string Counted(const std::string& bytes) {
  return U32(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

// Every item of the file. The numbers the launcher reads and writes are
// numbers; every other item is its bytes as the file holds them, so that a
// test can also put a damaged count into one. The defaults make the file a
// new settings manager saves: zero everywhere but the best-player header 10.
struct TSettingsBytes {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Depth = 0;
  std::uint8_t Refresh = 0;
  std::uint8_t Code = 0;
  std::uint8_t Joystick = 0;
  std::string ExtraBytes = std::string(3, '\0'); // the three bytes before the flag
  std::uint8_t RunLauncher = 0;
  std::string Header = U32(10);   // the best players' header slot
  std::string ListA = U32(0);     // the best players' two lists, counted
  std::string ListB = U32(0);
  std::string ExtraValues = std::string(12, '\0'); // three 32-bit values
  std::string ExtraBlock = std::string(10, '\0');
  std::string ExtraText = U32(0); // counted
  std::string MoreValues = std::string(8, '\0');   // two 32-bit values
  std::uint8_t ExtraByte = 0;
  std::string ExtraList = U32(0); // counted

  std::string Bytes() const {
    const auto byte = [](std::uint8_t value) { return std::string(1, static_cast<char>(value)); };
    return U16(Width) + U16(Height) + byte(Depth) + byte(Refresh) + byte(Code) + byte(Joystick) + ExtraBytes +
           byte(RunLauncher) + Header + ListA + ListB + ExtraValues + ExtraBlock + ExtraText + MoreValues +
           byte(ExtraByte) + ExtraList;
  }
};

} // namespace test
