#pragma once
// Loading a shared library at run time, and finding where code was loaded.

#include "platform/Errors.h"

#include <cstdint>
#include <string>

namespace platform {

class TSharedLibrary {
public:
  TSharedLibrary() = default;
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Loads the library at path; fails as "Cannot load", with the loader's reason.
  TSystemError Open(const std::string& path);
  // The address of an exported function, or null.
  void* Symbol(const char* name) const;

private:
  void* FHandle = nullptr;
};

// The file name of a shared library: "libName.so" on Linux, "Name.dll" on Windows.
std::string SharedLibraryFileName(const std::string& name);

// A code address as an offset from the start of the loaded image that holds
// it (the executable or a library), or the address itself when none does.
std::uintptr_t ImageOffset(const void* address);

} // namespace platform
