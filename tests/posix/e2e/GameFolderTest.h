#pragma once
// A game folder as a player has it: the real launcher and its options module
// beside a stand-in game, and a data folder of its own for the settings file.

#include "tests/posix/Process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

class TGameFolderTest : public testing::Test {
protected:
  test::TTempFolder root;
  std::filesystem::path game = root.Path() / "game";
  std::string settings = (root.Path() / "data" / "Tavelune" / "GameCfg.cfg").string();
  std::string report = root.File("report"); // where the stand-in game says how it started
  std::filesystem::path runtime = root.Path() / "runtime"; // the launcher's XDG_RUNTIME_DIR

  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(game);
    fs::create_directories(fs::path(settings).parent_path());
    // A runtime folder as a session has it: the user's own.
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::copy_file(LAUNCHER_PROGRAM, game / "Launcher");
    fs::copy_file(LAUNCHER_MODULE, game / fs::path(LAUNCHER_MODULE).filename());
    fs::copy_file(STAND_IN_GAME, game / "Ombrel.exe");
  }

  std::string LauncherPath() const { return (game / "Launcher").string(); }

  // The stand-in game's report, one value per key, or empty when it did not
  // start within the time. (The game built for Windows ends its lines in CR LF.)
  std::map<std::string, std::string> GameReport(double timeoutSeconds = test::WaitLimit) const {
    std::map<std::string, std::string> values;
    if (!test::WaitForFile(report, timeoutSeconds))
      return values;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r'))
        line.pop_back();
      values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return values;
  }

  // The launcher's environment: this data folder, the game's report file, and
  // the given X display, or none at all.
  std::map<std::string, std::optional<std::string>>
  Environment(std::optional<std::string> display) const {
    return {{"DISPLAY", std::move(display)},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XDG_DATA_HOME", (root.Path() / "data").string()},
            {"XDG_RUNTIME_DIR", runtime.string()},
            {"GAME_REPORT", report}};
  }
};
