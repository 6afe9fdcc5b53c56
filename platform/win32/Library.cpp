#include "platform/Library.h"

#include "platform/win32/Win32Error.h"

#include <windows.h>

namespace platform {

TSharedLibrary::~TSharedLibrary() {
  if (FHandle != nullptr)
    ::FreeLibrary(static_cast<HMODULE>(FHandle));
}

TSystemError TSharedLibrary::Open(const std::string& path) {
  FHandle = ::LoadLibraryA(path.c_str());
  if (FHandle != nullptr)
    return {};
  return LastWin32Error("Cannot load", path);
}

void* TSharedLibrary::Symbol(const char* name) const {
  if (FHandle == nullptr)
    return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(FHandle), name));
}

std::string SharedLibraryFileName(const std::string& name) { return name + ".dll"; }

std::uintptr_t ImageOffset(const void* address) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  HMODULE module = nullptr;
  if (address == nullptr ||
      !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(address), &module))
    return value;
  return value - reinterpret_cast<std::uintptr_t>(module);
}

} // namespace platform
