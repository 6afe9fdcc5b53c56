#pragma once
// The half of a file's replacement (Files.h) that is the same on every
// system: the names of its temporaries, the tries at a free one, the removal
// of those that killed saves left, and the start of a replacement. Each
// system's Files.cpp makes, locks, writes and removes the files, and gives
// the three functions at the end.

#include "platform/Errors.h"
#include "platform/Files.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::replacement {

// Whether found names a temporary of a replacement of the file name:
// ".<name>.<letters or digits>.tmp".
bool IsTemporaryName(const std::string& found, const std::string& name);

// The paths that a replacement of folder + name tries for its temporary, in
// turn, a new random one each time until one is free or the tries are spent:
//   for (TTemporaryNames names(folder, name); names.Next(temporary);)
// The random part is 8 lower-case letters or digits, as Windows' file names
// do not tell cases apart.
class TTemporaryNames {
public:
  TTemporaryNames(std::string folder, std::string name) : FFolder(std::move(folder)), FName(std::move(name)) {}
  // False once the tries are spent: the folder is full of names taken.
  bool Next(std::string& path);

private:
  std::string FFolder;
  std::string FName;
  int FTries = 0;
};

// Removes the temporaries that replacements of folder + name left when they
// were killed; one that a replacement in progress holds stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name);

// Begins a replacement of the file at path with the system's own kind.
template <class TSystemReplacement>
TSystemError Begin(const std::string& path, std::unique_ptr<TFileReplacement>& replacement) {
  auto made = std::make_unique<TSystemReplacement>();
  if (const TSystemError error = made->Begin(path))
    return error;
  replacement = std::move(made);
  return {};
}

// --- Each system's half ------------------------------------------------------

// Fills bytes with the system's random bytes; where it has none to give,
// with bytes that still differ from process to process and call to call.
void RandomBytes(unsigned char* bytes, std::size_t count) noexcept;
// The names of the files in folder (the current folder when empty), not of
// its subfolders; none when it cannot be read.
std::vector<std::string> FileNames(const std::string& folder);
// Removes the temporary at path unless a replacement in progress holds it.
void RemoveUnlessHeld(const std::string& path);

} // namespace platform::replacement
