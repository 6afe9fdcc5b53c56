#pragma once
// Small path helpers shared by the game's units.

#include <string>

// The path unchanged when it is empty or already ends in the platform's path
// separator, otherwise the path followed by one separator. The test is on the
// last byte only.
std::string EnsureTrailingBackslash(const std::string& path);

// The folder part of a file name: everything up to and including the last
// path delimiter ('/' on Linux; '\' or a drive colon on Windows), or empty
// when there is none.
std::string ExtractFilePath(const std::string& fileName);
