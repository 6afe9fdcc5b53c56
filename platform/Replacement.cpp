/*
 * Makes random names for temporaries and recognises them later, so that leftovers can be removed.
 * Next and IsTemporaryName must agree on the pattern, or leftovers would stay.
 */
#include "platform/Replacement.h"

#include <algorithm>

namespace platform::replacement {

namespace {

constexpr int NameTries = 100;
constexpr std::size_t RandomLength = 8;
constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomPart() {
  unsigned char bytes[RandomLength] = {};
  RandomBytes(bytes, sizeof bytes);
  std::string part;
  for (const unsigned char byte : bytes)
    part += Alphabet[byte % (sizeof Alphabet - 1)];
  return part;
}

} // namespace

bool IsTemporaryName(const std::string& found, const std::string& name) {
  const std::string prefix = "." + name + ".";
  const std::string suffix = ".tmp";
  // Equal length means an empty middle: for name "a", ".a..tmp" is refused.
  if (found.size() <= prefix.size() + suffix.size() || !found.starts_with(prefix) || !found.ends_with(suffix))
    return false;
  const std::string middle = found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
  return std::all_of(middle.begin(), middle.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool TTemporaryNames::Next(std::string& path) {
  if (FTries == NameTries)
    return false;
  ++FTries;
  path = FFolder + "." + FName + "." + RandomPart() + ".tmp";
  return true;
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  // The names found are bare, so folder must be empty or end in a separator.
  for (const std::string& found : FileNames(folder))
    if (IsTemporaryName(found, name))
      RemoveUnlessHeld(folder + found);
}

} // namespace platform::replacement
