// The stack protector's guard and failure handlers for the Windows programs,
// in place of the compiler's library. That library draws its guard through
// the cryptographic API, which loads advapi32 and a provider's DLLs before
// main, before the launcher has restricted where libraries come from. Here
// the guard is randomised from kernel32 alone, as the Windows C runtime draws
// its own cookie, in the program's entry point: before the C runtime and
// before any protected function runs (GuardedEntry.cpp). A smashed guard,
// or a checked C library call that would overrun its buffer, ends the
// process at once with a line on standard error and no unwinding.
//
// Linked into every Windows program and library of the project; a program
// whose entry point is LauncherEntry (Launcher.exe's is) gets a randomised
// guard, any other keeps the fixed initial value, which still catches an
// overrun.

#include <cstdint>
#include <windows.h>

extern "C" {

// The initial value, also what a random value of zero leaves in place; its zero
// byte stops a string copy that runs into the guard.
std::uintptr_t __stack_chk_guard = static_cast<std::uintptr_t>(0x00002B992DDFA232ull);

namespace {

// What a failure ends the process with: Windows' own status for an overrun
// the stack cookie caught.
constexpr UINT OverrunStatus = 0xC0000409u; // STATUS_STACK_BUFFER_OVERRUN

[[noreturn]] void EndOverrun(const char* text, DWORD length) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, length, &written, nullptr);
  ::TerminateProcess(::GetCurrentProcess(), OverrunStatus);
  for (;;) // TerminateProcess does not return for the calling process.
    ::Sleep(INFINITE);
}

} // namespace

[[noreturn]] void __stack_chk_fail(void) {
  static const char Text[] = "Stack buffer overrun detected: the program ends.\n";
  EndOverrun(Text, sizeof Text - 1);
}

// Called by the checked C library calls of _FORTIFY_SOURCE.
[[noreturn]] void __chk_fail(void) {
  static const char Text[] = "Buffer overflow detected: the program ends.\n";
  EndOverrun(Text, sizeof Text - 1);
}

} // extern "C"
