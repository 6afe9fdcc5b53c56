#pragma once
// The launcher's own folder, from which it starts the game and loads what it
// needs: nothing is looked for anywhere else.

#include <string>

// The folder of the running executable, ending in a path separator; empty
// when the system cannot tell it.
std::string ExecutableFolder();

// Why nothing is taken from the launcher's own folder when it is unknown.
inline constexpr const char* UnknownFolderText = "The launcher cannot tell its own folder";
