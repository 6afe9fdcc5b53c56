/*
 * Reduces a system-call log to its sequence of named steps, matching line by line.
 */
#include "tests/posix/TraceSteps.h"

#include <fstream>

namespace test {

std::string TraceSteps(const std::string& log, const std::vector<std::pair<std::regex, std::string>>& steps) {
  std::string seen, last;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (const auto& [pattern, name] : steps) {
      if (!std::regex_search(line, pattern))
        continue;
      if (name != last)
        seen += name + " ";
      // Lines that match nothing leave this alone, so they don't split a repeated step.
      last = name;
      break;
    }
  }
  return seen;
}

} // namespace test
