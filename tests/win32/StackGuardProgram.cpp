// A GUI program with Launcher.exe's entry point and stack protection, for
// tests/win32/stack-guard:
//   guard            prints the stack protector's guard
//   overrun COUNT    writes COUNT bytes into a buffer of 8 on the stack
//   copy TEXT        copies TEXT into a buffer of 8 with strcpy
// The last two report "returned" when nothing stopped them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

__attribute__((noinline)) void Overrun(std::size_t count) {
  char buffer[8];
  volatile char* target = buffer;
  for (std::size_t i = 0; i < count; ++i)
    target[i] = 'x';
  std::printf("%c\n", buffer[0]);
}

__attribute__((noinline)) void Copy(const char* text) {
  char buffer[8];
  std::strcpy(buffer, text);
  std::printf("%s\n", buffer);
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
    std::printf("%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "overrun") == 0)
    Overrun(std::strtoul(argv[2], nullptr, 10));
  else if (argc == 3 && std::strcmp(argv[1], "copy") == 0)
    Copy(argv[2]);
  else
    return 2;
  std::printf("returned\n");
  return 0;
}
