// Loads a settings file and saves it under another name, then prints the
// process's peak resident memory in KiB; with --make BYTES it writes a file of
// that much list text instead. Used by script/bench to compare with dd.

#include "bench/BenchFiles.h"
#include "config/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
      ManagerWithListText(std::strtoull(argv[2], nullptr, 10)).SaveToFile(argv[3]);
      return 0;
    }
    if (argc != 3) {
      std::fprintf(stderr, "usage: %s SOURCE TARGET | --make BYTES TARGET\n", argv[0]);
      return 2;
    }
    TCFGManager manager;
    manager.LoadFromFile(argv[1]);
    manager.SaveToFile(argv[2]);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", error.ClassName(), error.what());
    return 1;
  }
}
