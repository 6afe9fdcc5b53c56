#pragma once
// Runs a real program as a separate process, as a user would start it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct TProcessResult {
  int ExitCode = -1; // -1 when it did not exit by itself in time
  std::string Output;
  std::string Errors;
};

// Runs program with arguments; environment entries map to a value or, with
// nullopt, are removed. Kills it after timeoutSeconds.
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::optional<std::string>>& environment,
                          double timeoutSeconds = 20);

// Waits until a file exists and is not empty; false after timeoutSeconds.
bool WaitForFile(const std::string& path, double timeoutSeconds = 5);

} // namespace test
