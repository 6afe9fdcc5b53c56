// The entry point of a GUI program whose stack protector's guard is randomised
// (StackGuard.cpp): from kernel32 alone, as the Windows C runtime draws its
// own cookie, before the C runtime starts and so before any protected
// function runs. Named on the program's link line (--entry).

#include <cstdint>
#include <windows.h>

extern "C" {

extern std::uintptr_t __stack_chk_guard;

// The C runtime's entry point for a GUI program.
int WinMainCRTStartup(void);

// Randomises the guard, then starts the C runtime, which never returns here.
// Unprotected itself: the guard changes under it.
__attribute__((no_stack_protector)) int LauncherEntry(void) {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  std::uint64_t mixed = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  mixed ^= static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32;
  mixed ^= ::GetCurrentThreadId();
  mixed ^= ::GetTickCount64() << 16;
  mixed ^= static_cast<std::uint64_t>(counter.QuadPart) << 32 ^ static_cast<std::uint64_t>(counter.QuadPart);
  // The stack's place, which address space layout randomisation chose.
  mixed ^= reinterpret_cast<std::uintptr_t>(&now);
  std::uintptr_t guard = static_cast<std::uintptr_t>(mixed);
  if constexpr (sizeof guard < sizeof mixed)
    guard ^= static_cast<std::uintptr_t>(mixed >> 32);
  if (guard != 0)
    __stack_chk_guard = guard;
  return WinMainCRTStartup();
}

} // extern "C"
