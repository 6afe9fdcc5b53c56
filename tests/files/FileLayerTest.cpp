// The file layer's policies, over a file system in memory (ModelFiles.h):
// the same cases on every system, as the layer decides them the same way on
// every system. That each real system does what the model says is shown by
// the strace tests on Linux and the tests under Wine.

#include "config/CFGManager.h"
#include "config/Exceptions.h"
#include "tests/support/ModelFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::TModelFiles;

const std::string Folder = "/data";
const std::string Settings = "/data/GameCfg.cfg";
const std::string Old = test::SettingsFile({1280, 720, 32, 60, 44, 5, 0});
const std::string New = test::SettingsFile({1024, 768, 16, 75, 47, 3, 1});

TCFGManager Manager(const std::string& bytes) {
  TModelFiles files;
  files.AddFolder(Folder);
  files.AddFile(Settings, bytes);
  TCFGManager manager;
  manager.LoadFromFile(Settings, *platform::FileSystemOver(files));
  return manager;
}

class FileLayer : public testing::Test {
protected:
  void SetUp() override { files.AddFolder(Folder, 0777); }

  // The save of New; the failure's cause, empty when it succeeded.
  platform::TSystemError Save() {
    try {
      Manager(New).SaveToFile(Settings, *layer);
    } catch (const EStreamError& error) {
      failure = error.Message();
      return error.Cause();
    }
    return {};
  }

  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names = files.Names(Folder);
    std::erase(names, "GameCfg.cfg");
    return names;
  }

  TModelFiles files;
  std::unique_ptr<platform::TFileSystem> layer = platform::FileSystemOver(files);
  std::string failure;
};

// --- Each failing call -------------------------------------------------------

struct FailingCallCase {
  const char* name;
  const char* call;   // the primitive that fails, its first time in the save
  const char* action; // what the failure's cause says failed; none: the save does without the call
  bool inPlace;       // the save rewrites in place (a folder the user may not write)
  bool damages = false; // in place, the old bytes are overwritten already: each is the old's or the new's
};

class FailingCall : public FileLayer, public testing::WithParamInterface<FailingCallCase> {};

// Any call failing leaves the old file whole and nothing beside it, and
// names the settings file; the calls a save can do without (the folder's
// sync, the listing of dead temporaries) cost it nothing.
TEST_P(FailingCall, LeavesTheOldFileAndNamesTheSettingsFile) {
  const FailingCallCase& c = GetParam();
  if (c.inPlace) {
    files.AddFolder(Folder, 0555, 0, 0);
    files.RunAs(1000, 1000);
  }
  files.AddFile(Settings, Old, 0644, c.inPlace ? 1000 : 0, c.inPlace ? 1000 : 0);
  files.Fail(c.call, test::InputOutput);
  const platform::TSystemError error = Save();
  if (c.action == nullptr) {
    EXPECT_FALSE(error) << error.Account();
    EXPECT_EQ(files.Content(Settings), New);
  } else {
    const bool created = std::string(c.action) == platform::CreateFileAction;
    EXPECT_EQ(failure, created ? error.Message() : "Stream write error");
    EXPECT_EQ(error.Message(), std::string(c.action) + " \"" + Settings + "\". Input/output error");
    EXPECT_EQ(error.Temporary(), "");
    const std::string content = files.Content(Settings).value_or("");
    if (!c.damages) {
      EXPECT_TRUE(content == Old) << "the old file was changed";
    }
    for (std::size_t i = 0; i < content.size(); ++i)
      ASSERT_TRUE((i < Old.size() && content[i] == Old[i]) || (i < New.size() && content[i] == New[i])) << i;
  }
  EXPECT_NE(files.CallList().find(std::string(c.call) + " failed"), std::string::npos) << files.CallList();
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

constexpr const char* Create = platform::CreateFileAction;
constexpr const char* Write = platform::WriteFileAction;

INSTANTIATE_TEST_SUITE_P(Calls, FailingCall,
                         testing::Values(FailingCallCase{"FollowLink", "FollowLink", Create, false},
                                         FailingCallCase{"CheckWritable", "CheckWritable", Create, false},
                                         FailingCallCase{"CreateExclusive", "CreateExclusive", Create, false},
                                         FailingCallCase{"Describe", "Describe", Create, false},
                                         FailingCallCase{"SetMode", "SetMode", Create, false},
                                         FailingCallCase{"WriteSome", "WriteSome", Write, false},
                                         FailingCallCase{"Sync", "Sync", Write, false},
                                         FailingCallCase{"Close", "Close", Write, false},
                                         FailingCallCase{"RenameOver", "RenameOver", Create, false},
                                         FailingCallCase{"SyncFolder", "SyncFolder", nullptr, false},
                                         FailingCallCase{"FileNames", "FileNames", nullptr, false},
                                         FailingCallCase{"OpenForRewriting", "OpenForRewriting", Create, true},
                                         FailingCallCase{"DescribeInPlace", "Describe", Create, true},
                                         FailingCallCase{"Reserve", "Reserve", Write, true},
                                         FailingCallCase{"WriteSomeAt", "WriteSomeAt", Write, true},
                                         FailingCallCase{"Truncate", "Truncate", Write, true, true},
                                         FailingCallCase{"SyncInPlace", "Sync", Write, true, true}),
                         test::CaseName());

// A failing Lock takes the next name; only a lock refused at every try
// fails the save.
TEST_F(FileLayer, ALockThatFailsTakesTheNextName) {
  files.AddFile(Settings, Old);
  files.Fail("Lock", test::HeldByOther, 1);
  files.Fail("Lock", test::HeldByOther, 2);
  EXPECT_FALSE(Save());
  EXPECT_EQ(files.Content(Settings), New);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});

  files.Fail("Lock", test::HeldByOther, 0);
  const platform::TSystemError error = Save();
  EXPECT_EQ(error.Message(), "Cannot create file \"" + Settings + "\". Held by another program");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(FileLayer, ATakenNameTakesTheNext) {
  files.Fail("CreateExclusive", test::FileExists, 1);
  EXPECT_FALSE(Save());
  EXPECT_EQ(files.Content(Settings), New);
  EXPECT_EQ(files.CallList().find("CreateExclusive failed CreateExclusive Lock") != std::string::npos, true)
      << files.CallList();
}

// Writes that take fewer bytes than asked are gone on with where they
// stopped, through the temporary and in place; so are reads.
TEST_F(FileLayer, ShortTransfersStillMoveEveryByte) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replaced");
    TModelFiles model;
    model.AddFolder(Folder, inPlace ? 0555 : 0777);
    model.AddFile(Settings, Old, 0644, inPlace ? 1000 : 0, inPlace ? 1000 : 0);
    if (inPlace)
      model.RunAs(1000, 1000);
    model.ShortenTransfers();
    TCFGManager manager;
    manager.LoadFromFile(Settings, *platform::FileSystemOver(model));
    EXPECT_EQ(manager.ScreenWidth, 1280);
    TCFGManager big = Manager(New);
    big.ExtraText.assign(100 << 10, 'x');
    big.SaveToFile(Settings, *platform::FileSystemOver(model));
    TCFGManager loaded;
    loaded.LoadFromFile(Settings, *platform::FileSystemOver(model));
    EXPECT_EQ(loaded.ExtraText, big.ExtraText);
  }
}

// --- Holds -----------------------------------------------------------------------

struct HoldCase {
  const char* name;
  bool saving;
  unsigned milliseconds;
  bool lands;
};

class Holds : public FileLayer, public testing::WithParamInterface<HoldCase> {};

// Another program's hold is waited out for about two seconds, with pauses
// that grow; a longer one fails, naming the settings file.
TEST_P(Holds, AreWaitedOutForAboutTwoSeconds) {
  const HoldCase& c = GetParam();
  files.AddFile(Settings, Old);
  files.Hold(Settings, c.milliseconds);
  std::string message;
  try {
    if (c.saving)
      Manager(New).SaveToFile(Settings, *layer);
    else
      TCFGManager().LoadFromFile(Settings, *layer);
  } catch (const EStreamError& error) {
    message = error.Message();
  }
  const std::string action = c.saving ? "Cannot create file" : "Cannot open file";
  EXPECT_EQ(message, c.lands ? "" : action + " \"" + Settings + "\". Held by another program");
  EXPECT_EQ(files.Content(Settings), c.saving && c.lands ? New : Old);
  EXPECT_GE(files.Clock(), std::min(c.milliseconds, 2000u));
  EXPECT_LE(files.Clock(), 2300u) << "waited too long";
}

INSTANTIATE_TEST_SUITE_P(Cases, Holds,
                         testing::Values(HoldCase{"ASaveFor300Ms", true, 300, true},
                                         HoldCase{"ASaveFor1900Ms", true, 1900, true},
                                         HoldCase{"ASaveFor5Seconds", true, 5000, false},
                                         HoldCase{"ALoadFor300Ms", false, 300, true},
                                         HoldCase{"ALoadFor1900Ms", false, 1900, true},
                                         HoldCase{"ALoadFor5Seconds", false, 5000, false}),
                         test::CaseName());

TEST_F(FileLayer, AFolderWhereTheFileShouldBeIsNoHold) {
  files.AddFolder(Settings);
  files.Fail("OpenForReading", test::HeldByOther, 0);
  try {
    TCFGManager().LoadFromFile(Settings, *layer);
    ADD_FAILURE() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"" + Settings + "\". Held by another program");
  }
  EXPECT_EQ(files.Clock(), 0u) << "waited for a folder";
}

// --- Which file an error names ------------------------------------------------------

struct RenameCase {
  const char* name;
  test::TModelCode code; // the rename's failure, unless a hold makes it
  const char* held;      // what another program holds from the rename on: "" none
  bool namesTemporary;   // the account names the temporary
};

class RenameRefused : public FileLayer, public testing::WithParamInterface<RenameCase> {};

// Only a temporary refused as held, the settings file being free, is named:
// a rename that fails otherwise, or because the settings file is held,
// sends the player after the settings file.
TEST_P(RenameRefused, NamesTheTemporaryOnlyWhenItWasHeld) {
  const RenameCase& c = GetParam();
  files.AddFile(Settings, Old);
  if (*c.held != '\0')
    files.HoldWhen("RenameOver", c.held, 100000);
  else
    files.Fail("RenameOver", c.code, 0);
  const platform::TSystemError error = Save();
  ASSERT_TRUE(error);
  EXPECT_EQ(failure, error.Message());
  EXPECT_EQ(error.Message(), "Cannot create file \"" + Settings + "\". " + files.Reason({c.code}));
  if (c.namesTemporary) {
    EXPECT_TRUE(error.Temporary().starts_with(Folder + "/.GameCfg.cfg.")) << error.Temporary();
    EXPECT_EQ(error.Account(), "Cannot create file \"" + Settings + "\" through its temporary \"" +
                                   error.Temporary() + "\". " + files.Reason({c.code}) + ".");
  } else {
    EXPECT_EQ(error.Temporary(), "");
  }
  EXPECT_EQ(files.Content(Settings), Old);
  if (!c.namesTemporary) { // a held temporary cannot be removed while it is held
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameRefused,
    testing::Values(RenameCase{"NoRoom", test::NoRoom, "", false},
                    RenameCase{"InputOutput", test::InputOutput, "", false},
                    RenameCase{"NotPermitted", test::NotPermitted, "", false},
                    RenameCase{"TheTemporaryHeld", test::HeldByOther, ".tmp", true},
                    RenameCase{"TheSettingsFileHeld", test::HeldByOther, "/data/GameCfg.cfg", false}),
    test::CaseName());

// --- What a save keeps of the old file ---------------------------------------------

struct PropertiesCase {
  const char* name;
  std::uint32_t user, group; // who saves; 0: root
  std::vector<std::uint32_t> groups;
  std::uint32_t owner, fileGroup, mode; // the old file's
  bool inPlace; // the new file cannot be given them: the file is rewritten in place
};

class Properties : public FileLayer, public testing::WithParamInterface<PropertiesCase> {};

// The file keeps its owner, group and mode, set-user and set-group bits
// included, whoever saves it; where the user cannot give a new file the old
// one's owner, the file is rewritten in place, keeping them.
TEST_P(Properties, AreKeptWhoeverSaves) {
  const PropertiesCase& c = GetParam();
  files.RunAs(c.user, c.group, c.groups);
  files.AddFile(Settings, Old, c.mode, c.owner, c.fileGroup);
  EXPECT_FALSE(Save()) << failure;
  EXPECT_EQ(files.Content(Settings), New);
  const platform::TFileProperties kept = files.Properties(Settings);
  EXPECT_EQ(kept.Owner, c.owner);
  EXPECT_EQ(kept.Group, c.fileGroup);
  EXPECT_EQ(kept.Mode, c.mode);
  EXPECT_EQ(files.CallList().find("OpenForRewriting") != std::string::npos, c.inPlace) << files.CallList();
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Properties,
    testing::Values(PropertiesCase{"RootSavesAUsersFile", 0, 0, {}, 1000, 1000, 0640, false},
                    PropertiesCase{"RootSavesASetUserFile", 0, 0, {}, 1000, 1000, 04755, false},
                    PropertiesCase{"RootSavesASetGroupFileItsGroupRuns", 0, 0, {}, 1000, 1000, 02750, false},
                    PropertiesCase{"RootSavesASetGroupFile", 0, 0, {}, 1000, 1000, 02640, false},
                    PropertiesCase{"RootSavesAFileOfASharedGroup", 0, 0, {}, 1000, 60, 0660, false},
                    PropertiesCase{"TheUserSavesTheirFileOfASharedGroup", 1000, 1000, {60}, 1000, 60, 0664, false},
                    PropertiesCase{"TheUserSavesTheirSetGroupFile", 1000, 1000, {60}, 1000, 60, 02770, false},
                    PropertiesCase{"TheUserSavesAnotherUsersFile", 1000, 1000, {}, 0, 1000, 0664, true}),
    test::CaseName());

// --- What a save refuses ----------------------------------------------------------------

struct RefusalCase {
  const char* name;
  void (*arrange)(TModelFiles& files);
  const char* saving;  // the save's reason; none: it saves
  const char* loading; // the load's reason; none: it loads
};

class Refusal : public FileLayer, public testing::WithParamInterface<RefusalCase> {};

// What no settings file can be is refused, naming the path it was asked
// for, and left as it was.
TEST_P(Refusal, NamesThePathAndLeavesItAsItWas) {
  const RefusalCase& c = GetParam();
  c.arrange(files);
  const std::vector<std::string> names = files.Names(Folder);
  try {
    TCFGManager().LoadFromFile(Settings, *layer);
    EXPECT_EQ(c.loading, nullptr) << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"" + Settings + "\". " + (c.loading ? c.loading : "(loads)"));
  }
  const platform::TSystemError saved = Save();
  if (c.saving == nullptr) {
    EXPECT_FALSE(saved) << saved.Account();
  } else {
    EXPECT_EQ(saved.Message(), "Cannot create file \"" + Settings + "\". " + c.saving);
    EXPECT_EQ(files.Names(Folder), names);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"AFolder", [](TModelFiles& f) { f.AddFolder(Settings); }, "Is a folder", "Is a folder"},
        RefusalCase{"AReadOnlyFile",
                    [](TModelFiles& f) {
                      f.AddFile(Settings, Old);
                      f.SetReadOnly(Settings);
                    },
                    "Read-only file", nullptr},
        // A FIFO or a device is no settings file to read; a save replaces it.
        RefusalCase{"NoRegularFile", [](TModelFiles& f) { f.AddOther(Settings); }, nullptr, "Not a regular file"},
        RefusalCase{"ALinkLoop",
                    [](TModelFiles& f) {
                      f.AddLink(Settings, "/data/other.cfg");
                      f.AddLink("/data/other.cfg", Settings);
                    },
                    "Too many links", "Too many links"},
        RefusalCase{"ALinkThatCannotBeRead",
                    [](TModelFiles& f) {
                      f.AddLink(Settings, "/data/real.cfg");
                      f.AddFile("/data/real.cfg", Old);
                      f.Fail("FollowLink", test::NoRight, 0);
                    },
                    "Permission denied", nullptr},
        RefusalCase{"NothingThere", [](TModelFiles&) {}, nullptr, "No such file"}),
    test::CaseName());

// A save through a link replaces what it leads to and keeps the link.
TEST_F(FileLayer, ALinkIsFollowedAndKept) {
  files.AddFolder("/real");
  files.AddFile("/real/settings.cfg", Old, 0600);
  files.AddLink(Settings, "/real/settings.cfg");
  EXPECT_FALSE(Save()) << failure;
  EXPECT_EQ(files.Content("/real/settings.cfg"), New);
  EXPECT_EQ(files.Properties("/real/settings.cfg").Mode, 0600u);
  EXPECT_EQ(files.Names("/real"), std::vector<std::string>{"settings.cfg"});
  EXPECT_EQ(files.Names(Folder), std::vector<std::string>{"GameCfg.cfg"});
}

// --- Dead temporaries -------------------------------------------------------------------

// Saves killed part-way leave their temporaries; the next one removes them
// before it makes its own, so that a disk they filled is freed, and never
// one that a save in progress holds.
TEST_F(FileLayer, DeadTemporariesGoBeforeTheSaveAndASaveInProgressKeepsItsOwn) {
  files.AddFile(Settings, Old);
  const std::string dead = std::string(64 << 10, 'd');
  files.AddFile("/data/.GameCfg.cfg.dead1.tmp", dead);
  files.AddFile("/data/.GameCfg.cfg.dead2.tmp", dead);
  files.AddFile("/data/.GameCfg.cfg.busy.tmp", "in progress");
  files.AddFile("/data/.Other.cfg.dead.tmp", "another file's");
  // Room for the old file, the dead ones and a little: not for a new file too.
  files.SetCapacity(Old.size() + 2 * dead.size() + 11 + 14 + New.size() / 2);
  std::unique_ptr<platform::TOpenFile> inProgress;
  ASSERT_FALSE(files.Lock("/data/.GameCfg.cfg.busy.tmp", inProgress));
  EXPECT_FALSE(Save()) << failure;
  EXPECT_EQ(files.Content(Settings), New);
  EXPECT_EQ(files.Names(Folder),
            (std::vector<std::string>{".GameCfg.cfg.busy.tmp", ".Other.cfg.dead.tmp", "GameCfg.cfg"}));
}

// A disk too full for the new content: the save fails and the old file
// stays, replaced or rewritten in place (whose room is reserved before a
// byte is overwritten).
TEST_F(FileLayer, AFullDiskKeepsTheOldFile) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replaced");
    TModelFiles model;
    model.AddFolder(Folder, inPlace ? 0555 : 0777);
    model.AddFile(Settings, Old, 0644, 1000, 1000);
    model.RunAs(1000, 1000);
    model.SetCapacity(Old.size() + 10);
    TCFGManager big = Manager(New);
    big.ExtraText.assign(1000, 'x');
    try {
      big.SaveToFile(Settings, *platform::FileSystemOver(model));
      ADD_FAILURE() << "the save succeeded";
    } catch (const EWriteError& error) {
      EXPECT_EQ(error.Cause().Message(), "Cannot write file \"" + Settings + "\". No room left");
    }
    EXPECT_EQ(model.Content(Settings), Old);
    EXPECT_EQ(model.Names(Folder), std::vector<std::string>{"GameCfg.cfg"});
  }
}

} // namespace
