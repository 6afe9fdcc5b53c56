#pragma once
// Loading a shared library at run time, and finding where code was loaded.

#include <cstdint>
#include <string>

namespace platform {

class TSharedLibrary {
public:
  TSharedLibrary() = default;
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Loads the library at path, resolving all its symbols now. Returns empty
  // on success, otherwise the loader's reason.
  std::string Open(const std::string& path);
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;

private:
  void* FHandle = nullptr;
};

// The file name of shared libraries: "lib" and ".so" on Linux.
std::string SharedLibraryFileName(const std::string& name);

// An address as an offset from the start of the loaded image that holds it,
// or the address itself when no image holds it.
std::uintptr_t ImageOffset(const void* address);

} // namespace platform
