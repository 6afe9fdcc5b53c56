// A helper for the fault tests: saves or loads a settings file in a process
// of its own, so that a test can kill it, starve it or fail its system calls.
//
//   settings_tool save FILE VARIANT         one save of the content for VARIANT
//   settings_tool save-loop FILE A B     saves A and B in turn until killed
//   settings_tool save-count FILE VARIANT N N saves of the content for VARIANT
//
// A failure prints "ClassName: message" on standard error, and on a second
// line the error's detail where it has one, and exits with 1.
// Around the save of "save" it calls getppid(), which it uses for nothing
// else, so that a trace can tell the save's own system calls apart.

#include "tests/posix/faults/FaultContent.h"

#include "config/Exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4)
    return 2;
  const std::string mode = argv[1];
  const std::string file = argv[2];
  try {
    if (mode == "save") {
      const TCFGManager content = FaultContent(std::atoi(argv[3]));
      (void)::getppid();
      content.SaveToFile(file);
      (void)::getppid();
      return 0;
    }
    if (mode == "save-loop" && argc == 5) {
      const TCFGManager a = FaultContent(std::atoi(argv[3]));
      const TCFGManager b = FaultContent(std::atoi(argv[4]));
      for (unsigned long round = 0;; ++round)
        (round % 2 == 0 ? a : b).SaveToFile(file);
    }
    if (mode == "save-count" && argc == 5) {
      const TCFGManager content = FaultContent(std::atoi(argv[3]));
      for (int i = 0; i < std::atoi(argv[4]); ++i)
        content.SaveToFile(file);
      return 0;
    }
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", error.ClassName(), error.what());
    if (error.Cause() && error.Cause().Message() != error.Message())
      std::fprintf(stderr, "%s\n", error.Cause().Message().c_str());
    return 1;
  }
  return 2;
}
