#include "platform/Library.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform {

namespace {

// Library loading as asked, or, where Windows is too old to know the flag,
// as it was before the flag existed.
HMODULE LoadWithFlags(const std::wstring& path, DWORD flags) {
  const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, flags);
  if (module == nullptr && flags != 0 && ::GetLastError() == ERROR_INVALID_PARAMETER)
    return ::LoadLibraryExW(path.c_str(), nullptr, 0);
  return module;
}

} // namespace

void RestrictLibrarySearch() noexcept {
  // Windows 7 has it only with its update KB2533623; without it, at least
  // the working folder is no longer searched.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const auto set = reinterpret_cast<TSetDefaultDllDirectories>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set == nullptr || !set(LOAD_LIBRARY_SEARCH_SYSTEM32))
    ::SetDllDirectoryW(L"");
}

TSharedLibrary::~TSharedLibrary() {
  if (FHandle != nullptr)
    ::FreeLibrary(static_cast<HMODULE>(FHandle));
}

TSystemError TSharedLibrary::Open(const std::string& path) {
  std::wstring wide;
  if (const TSystemError error = ToSystemPath(LoadAction, path, wide))
    return error;
  // Named by its full path: only what that library needs comes from its folder.
  FHandle = LoadWithFlags(wide, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (FHandle != nullptr)
    return {};
  return LastWin32Error(LoadAction, path);
}

TSystemError TSharedLibrary::OpenSystem(const std::string& name) {
  // By name, so that the manifest's side-by-side version still applies.
  FHandle = LoadWithFlags(Widen(name), LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (FHandle != nullptr)
    return {};
  return LastWin32Error(LoadAction, name);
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
      !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module))
    return value;
  return value - reinterpret_cast<std::uintptr_t>(module);
}

} // namespace platform
