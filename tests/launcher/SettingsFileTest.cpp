// The settings file's name: in the user's data folder, or, without one,
// refused, so that it is not looked for in the working folder.

#include "config/Exceptions.h"
#include "launcher/SettingsFile.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsFileName, IsInTheDataFolderOrRefusedWithoutOne) {
  EXPECT_EQ(SettingsFileName("/home/player/.local/share/Tavelune/"),
            "/home/player/.local/share/Tavelune/GameCfg.cfg");
  try {
    SettingsFileName("");
    ADD_FAILURE() << "a name without a data folder";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), NoAppDataFolderText);
  }
}

} // namespace
