#pragma once
// The steps a system-call trace (strace's log) shows, for tests that check
// the order in which a program does things.

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace test {

// For each line of the log, the name of the first pattern it matches, in
// order, each followed by a space; a step that comes again at once (one
// write after another) is named once.
std::string TraceSteps(const std::string& log, const std::vector<std::pair<std::regex, std::string>>& steps);

} // namespace test
