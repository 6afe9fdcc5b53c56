#pragma once
// The game folders' cases, written as each system writes its paths.

#include <string>
#include <vector>

struct TrailingCase {
  std::string path, expected;
};

struct FoldersCase {
  const char* name;
  std::string appData;
  std::string executable;
  std::string data, cache, levels;
};

extern const std::vector<TrailingCase> TrailingCases;
extern const std::vector<FoldersCase> FoldersCases;
