#pragma once
// Loading a shared library at run time, and finding where code was loaded.

#include "platform/Errors.h"

#include <cstdint>
#include <string>

namespace platform {

// Makes every later load of a library by name search the system's own folder
// only, never the program's or the working folder, where anyone who may
// write there could plant one. Called first thing, before anything loads a
// library. On Windows the system folder ("C:\Windows\System32"); on Linux
// nothing changes, as the loader never searches those folders.
void RestrictLibrarySearch() noexcept;

// Makes a system library or function that the program cannot have end it in
// words at its first use, not in a crash: one line on standard error naming
// the library and the function, the same text in an error box titled title
// where one can still be shown, then exit code 1; nothing else runs, so no
// file is written. On Windows the libraries loaded on first use (user32,
// comctl32, shell32, ...), for example "Cannot load "comctl32.dll" (for
// InitCommonControlsEx). The specified module could not be found."; on
// Linux nothing is loaded on first use, and the loader itself reports a
// library it cannot find before the program starts.
void EndInWordsWhenASystemLibraryIsMissing(const char* title) noexcept;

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
