#include "platform/Library.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdio>
#include <delayimp.h>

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

const char* MissingLibraryTitle = nullptr; // null until the program asks for the report

// Called by the delay-load helper when a library loaded on first use, or a
// function in it, cannot be had; returning would raise the helper's
// exception, which nothing handles.
FARPROC WINAPI ReportMissingLibrary(unsigned notification, PDelayLoadInfo info) {
  if (MissingLibraryTitle == nullptr || (notification != dliFailLoadLib && notification != dliFailGetProc))
    return nullptr;
  const std::string library = info->szDll != nullptr ? info->szDll : "?";
  const std::string function = info->dlp.fImportByName ? std::string(info->dlp.szProcName)
                                                       : "#" + std::to_string(info->dlp.dwOrdinal);
  const std::string text = Sentence(
      std::string(LoadAction) +
      (notification == dliFailLoadLib ? " \"" + library + "\" (for " + function + ")"
                                      : " \"" + function + "\" from \"" + library + "\"") +
      ". " + SystemText(info->dwLastError));
  // Written here, not through the launcher's report writer: this runs from
  // the loader's hook, before start-up, in the platform layer beneath it.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // The box's library by hand, not on first use: it may be the one missing.
  if (const HMODULE user32 = LoadWithFlags(L"user32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using TMessageBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    if (const auto box = reinterpret_cast<TMessageBox>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "MessageBoxW"))))
      box(nullptr, Widen(text).c_str(), Widen(MissingLibraryTitle).c_str(), MB_ICONERROR | MB_OK | MB_TASKMODAL);
  }
  ::ExitProcess(1);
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

void EndInWordsWhenASystemLibraryIsMissing(const char* title) noexcept { MissingLibraryTitle = title; }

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

// The delay-load helper's hook, in place of the C runtime's empty one (the
// header has declared it extern "C").
PfnDliHook __pfnDliFailureHook2 = platform::ReportMissingLibrary;
