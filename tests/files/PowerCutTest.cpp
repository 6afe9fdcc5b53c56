// A power cut at every step of every way a save goes, under the model of
// what survives a cut that ModelFiles.h writes down, for Linux's rules and
// Windows': after it, the settings load as the old ones (none, where there
// were none) or the new, byte for byte, and the next save succeeds and
// leaves no temporary behind. Rewritten in place, a save promises less
// (below).

#include "config/CFGManager.h"
#include "config/Exceptions.h"
#include "tests/support/ModelFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using test::TModelFiles;
using test::TModelRules;
using test::TSurvival;

const std::string Folder = "/data";
const std::string Settings = "/data/GameCfg.cfg";
const std::string Old = test::SettingsFile({1280, 720, 32, 60, 44, 5, 0});
const std::string Next = test::SettingsFile({1600, 900, 32, 75, 50, 9, 1});
const std::string Later = test::SettingsFile({800, 600, 16, 60, 10, 1, 0});

struct SavePath {
  const char* name;
  std::function<void(TModelFiles&)> arrange;
  bool oldFile;  // a settings file before the save
  bool inPlace;  // the save rewrites it in place
};

void Saved(TModelFiles& files, const std::string& bytes) {
  TCFGManager manager;
  {
    TModelFiles source;
    source.AddFolder(Folder);
    source.AddFile(Settings, bytes);
    manager.LoadFromFile(Settings, *platform::FileSystemOver(source));
  }
  manager.SaveToFile(Settings, *platform::FileSystemOver(files));
}

// The model with the path's disk, the save of Next cut after `cut` calls
// (none when negative).
std::unique_ptr<TModelFiles> CutSave(const SavePath& path, TModelRules rules, int cut) {
  auto files = std::make_unique<TModelFiles>(rules);
  path.arrange(*files);
  if (cut >= 0)
    files->CutPowerAfter(cut);
  try {
    Saved(*files, Next);
  } catch (const EStreamError& error) {
    EXPECT_TRUE(files->PowerIsOff()) << "failed with the power on: " << error.Message();
  }
  return files;
}

std::vector<std::string> Temporaries(const TModelFiles& files) {
  std::vector<std::string> names = files.Names(Folder);
  std::erase(names, "GameCfg.cfg");
  return names;
}

// In place, the file's own bytes are overwritten: before the first is, the
// old settings load (the file perhaps longer by the room reserved, which
// loading ignores); once the save's sync is done, the new; in between, each
// byte is the old file's, the new's or reserved room's zero.
void CheckInPlace(const std::string& content, int cut, int firstWrite, int synced) {
  if (cut <= firstWrite) {
    EXPECT_EQ(content.substr(0, Old.size()), Old);
    EXPECT_EQ(content.find_first_not_of('\0', Old.size()), std::string::npos);
  } else if (cut > synced) {
    EXPECT_TRUE(content == Next) << "not the new settings";
  } else {
    for (std::size_t i = 0; i < content.size(); ++i) {
      const bool old = i < Old.size() && content[i] == Old[i];
      const bool next = i < Next.size() && content[i] == Next[i];
      ASSERT_TRUE(old || next || content[i] == '\0') << "byte " << i << " is neither";
    }
  }
}

class PowerCut : public testing::TestWithParam<std::tuple<SavePath, TModelRules>> {};

TEST_P(PowerCut, LeavesTheOldSettingsOrTheNewAndTheNextSaveWorks) {
  const auto& [path, rules] = GetParam();
  const std::unique_ptr<TModelFiles> whole = CutSave(path, rules, -1);
  ASSERT_EQ(whole->Content(Settings), Next) << whole->CallList();
  const std::vector<std::string> calls = whole->Calls();
  const auto at = [&](const std::string& call) {
    return static_cast<int>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  };
  const int firstWrite = at("WriteSomeAt");
  const int synced = at("Sync");

  int variants = 0;
  for (int cut = 0; cut <= static_cast<int>(calls.size()); ++cut) {
    const std::size_t pending = CutSave(path, rules, cut)->PendingNameChanges();
    for (std::size_t names = 0; names <= pending; ++names) {
      for (const auto data : {TSurvival::DataLost, TSurvival::DataKept, TSurvival::DataCut}) {
        const TSurvival survival{data, names};
        SCOPED_TRACE("cut after " + std::to_string(cut) + " calls (" +
                     (cut > 0 ? calls[static_cast<std::size_t>(cut) - 1] : std::string("none")) + "), " +
                     survival.Name());
        ++variants;
        const std::unique_ptr<TModelFiles> files = CutSave(path, rules, cut);
        files->Reboot(survival);
        const std::optional<std::string> content = files->Content(Settings);
        if (!content) {
          EXPECT_TRUE(!path.oldFile && cut < static_cast<int>(calls.size())) << "the settings file is gone";
        } else if (path.inPlace) {
          CheckInPlace(*content, cut, firstWrite, synced);
        } else if (cut == static_cast<int>(calls.size())) {
          EXPECT_TRUE(*content == Next) << "a save that returned was lost";
        } else {
          EXPECT_TRUE(*content == Next || (path.oldFile && *content == Old)) << "neither the old nor the new";
          TCFGManager loaded;
          EXPECT_NO_THROW(loaded.LoadFromFile(Settings, *platform::FileSystemOver(*files)));
        }
        try {
          Saved(*files, Later);
        } catch (const EStreamError& error) {
          ADD_FAILURE() << "the next save failed: " << error.Message();
        }
        EXPECT_EQ(files->Content(Settings), Later);
        EXPECT_EQ(Temporaries(*files), std::vector<std::string>{});
        if (testing::Test::HasFailure())
          return;
      }
    }
  }
  std::printf("  %zu calls, %zu cut points, %d outcomes of a cut checked\n", calls.size(), calls.size() + 1,
              variants);
}

const SavePath Paths[] = {
    {"FirstSave", [](TModelFiles& f) { f.AddFolder(Folder); }, false, false},
    {"Replacement",
     [](TModelFiles& f) {
       f.AddFolder(Folder);
       f.AddFile(Settings, Old);
     },
     true, false},
    {"AfterDeadTemporaries",
     [](TModelFiles& f) {
       f.AddFolder(Folder);
       f.AddFile(Settings, Old);
       f.AddFile("/data/.GameCfg.cfg.dead1.tmp", Later);
       f.AddFile("/data/.GameCfg.cfg.dead2.tmp", "");
     },
     true, false},
    {"NextName",
     [](TModelFiles& f) {
       f.AddFolder(Folder);
       f.AddFile(Settings, Old);
       f.Fail("CreateExclusive", test::FileExists, 1);
     },
     true, false},
    {"InPlace",
     [](TModelFiles& f) {
       f.AddFolder(Folder, 0555);
       f.AddFile(Settings, Old, 0644, 1000, 1000);
       f.RunAs(1000, 1000);
     },
     true, true},
};

std::string PowerCutName(const testing::TestParamInfo<std::tuple<SavePath, TModelRules>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == TModelRules::Linux ? "OnLinux" : "OnWindows");
}

INSTANTIATE_TEST_SUITE_P(Paths, PowerCut,
                         testing::Combine(testing::ValuesIn(Paths),
                                          testing::Values(TModelRules::Linux, TModelRules::Windows)),
                         PowerCutName);

} // namespace
