// The game's folders and constants, with each system's own paths.

#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "tests/game/FolderRows.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(EnsureTrailingBackslash, AddsOneSeparatorOnlyWhenMissing) {
  // The rows are defined apart from this file, for each system, so the path is printed to tell
  // which row failed.
  for (const TrailingCase& row : TrailingCases)
    EXPECT_EQ(EnsureTrailingBackslash(row.path), row.expected) << row.path;
}

class GameFolders : public testing::TestWithParam<FoldersCase> {};

TEST_P(GameFolders, FollowTheApplicationDataFolderAndTheExecutable) {
  const FoldersCase& c = GetParam();
  const TGameFolders folders = ComputeGameFolders(c.appData, c.executable);
  EXPECT_EQ(folders.DataPath, c.data);
  EXPECT_EQ(folders.CachePath, c.cache);
  EXPECT_EQ(folders.LevelsPath, c.levels);
}

// GoogleTest calls the generator when it registers the tests, after static initialisation, so
// FoldersCases is already filled although another source file defines it.
INSTANTIATE_TEST_SUITE_P(Cases, GameFolders, testing::ValuesIn(FoldersCases), test::CaseName());

TEST(GameConsts, LevelNamesInOrder) {
  // Comparing whole vectors checks order and count together: a level added, dropped or swapped
  // fails, as "Disco-Club" must stay at index 0 and "Space" at index 9.
  const std::vector<std::string_view> expected = {"Disco-Club", "Beach",  "Farm",  "Bar",
                                                  "High-Tech",  "Skyscraper", "Jungle", "Egypt",
                                                  "Pearl",      "Space"};
  EXPECT_EQ(std::vector<std::string_view>(LevelNames.begin(), LevelNames.end()), expected);
}

// The folders are released at shutdown. (The settings file's name in the
// data folder is SettingsFileName's, tested with it.)
TEST(GameConsts, FinalizeReleasesTheFolders) {
  // Filled first, as the checks for empty strings below would otherwise pass even if
  // FinalizeGameConsts did nothing.
  GameDataPath = "data-folder|";
  GameCachePath = "data-folder|Cache|";
  LevelsPath = "game-folder|Levels|";
  FinalizeGameConsts();
  EXPECT_EQ(GameDataPath, "");
  EXPECT_EQ(GameCachePath, "");
  EXPECT_EQ(LevelsPath, "");
}

} // namespace
