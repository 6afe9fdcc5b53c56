#pragma once
// What the stand-in game learns from the system it runs on.

#include <string>

namespace standin {

// The variable's value as UTF-8; false when it is not set.
bool Environment(const char* name, std::string& value);

// The working folder, as UTF-8.
std::string WorkingFolder();

// Lines about the process as the system shows it ("pid=", "sid=", "fds=",
// "SigBlk=", "SigIgn="); none on Windows.
std::string ProcessLines();

// Writes text to path whole, under another name first and then renamed, so
// that a reader never sees half.
void WriteWhole(const std::string& path, const std::string& text);

} // namespace standin
