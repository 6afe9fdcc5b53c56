// The Linux user's application-data folder and the running executable.

#include "game/CommonMethodsLight.h"
#include "game/GameConsts.h"
#include "platform/Folders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

struct AppDataCase {
  const char* name;
  // nullopt and an empty string are separate cases: the variable is absent in one and present
  // without a value in the other. Both must fall through to HOME.
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected; // "<passwd>" stands for the password database's home
};

class UserAppDataFolder : public testing::TestWithParam<AppDataCase> {};

TEST_P(UserAppDataFolder, FollowsXdgThenHomeThenThePasswordDatabase) {
  const AppDataCase& c = GetParam();
  test::TScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
  test::TScopedEnv home("HOME", c.home);
  std::string expected = c.expected;
  // The account that runs the test is not known to the table, so its home is looked up here and
  // the expected path is built from it.
  if (expected == "<passwd>") {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // A home of "/" already ends in a separator; adding another would give "//.local/share"
    // instead of "/.local/share".
    expected = std::string(entry->pw_dir) + (std::string(entry->pw_dir) == "/" ? "" : "/") +
               ".local/share";
  }
  // With an empty program path there is no executable to examine, so only the XDG rules decide.
  EXPECT_EQ(platform::UserAppDataFolder({}), expected);
}

// A variable counts only when it holds an absolute path: XDG "data" gives way to HOME, and HOME
// "home" gives way to the password database. An absolute XDG value is returned as it stands, with
// its trailing separator, while a HOME of "/home/p/" is joined without doubling the separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserAppDataFolder,
    testing::Values(
        AppDataCase{"XdgAbsolute", "/srv/data", "/home/p", "/srv/data"},
        AppDataCase{"XdgTrailingSeparator", "/srv/data/", "/home/p", "/srv/data/"},
        AppDataCase{"XdgUnset", std::nullopt, "/home/p", "/home/p/.local/share"},
        AppDataCase{"XdgEmpty", "", "/home/p", "/home/p/.local/share"},
        AppDataCase{"XdgRelative", "data", "/home/p", "/home/p/.local/share"},
        AppDataCase{"HomeTrailingSeparator", std::nullopt, "/home/p/", "/home/p/.local/share"},
        AppDataCase{"HomeIsRoot", std::nullopt, "/", "/.local/share"},
        AppDataCase{"HomeRelative", std::nullopt, "home", "<passwd>"},
        AppDataCase{"NoHome", std::nullopt, std::nullopt, "<passwd>"}),
    test::CaseName());

// A file that begins as a Windows program does: "MZ", and at the offset that
// byte 0x3C gives, the signature "PE\0\0".
std::string WindowsProgramBytes(std::uint32_t signatureAt = 0x80, const std::string& signature = "PE\0\0"s) {
  // 2 bytes of "MZ" and 0x3A zeros make 0x3C bytes, so the 32-bit offset lands exactly at 0x3C and
  // the header ends at 0x40.
  std::string bytes = "MZ" + std::string(0x3A, '\0') + test::U32(signatureAt);
  // Pads up to the signature: 64 zeros for 0x80, none for 0x40. signatureAt must not be below
  // 0x40, since resize would then cut into the header.
  bytes.resize(signatureAt, '\0');
  return bytes + signature + std::string(16, '\0');
}

struct ProgramCase {
  const char* name;
  std::string bytes;
  bool windows;
};

// Every case sets both the XDG and the Wine variables, so the returned folder alone tells which
// way the program's bytes were judged.
class ProgramKind : public testing::TestWithParam<ProgramCase> {};

// Only a Windows program takes Wine's folder; anything else, the XDG one.
TEST_P(ProgramKind, OnlyAWindowsProgramGetsWinesFolder) {
  test::TTempFolder folder;
  const std::string program = folder.File("Ombrel.exe");
  test::WriteBytes(program, GetParam().bytes);
  test::TScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  test::TScopedEnv prefix("WINEPREFIX", "/srv/wine");
  test::TScopedEnv user("USER", "player");
  // No user.reg or drive link is set up for this prefix, so the Wine path is the default one,
  // built from the prefix and USER.
  EXPECT_EQ(platform::UserAppDataFolder(program),
            GetParam().windows ? "/srv/wine/drive_c/users/player/AppData/Roaming" : "/srv/data");
}

// The cases that are no Windows program fail at different steps: "MZ" followed by 2 bytes ends
// before 0x3C, an offset of 0x10000 points past a 64-byte file, and "NE" stands where "PE" is
// needed. The rest do not begin with "MZ" at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramKind,
    testing::Values(ProgramCase{"WindowsProgram", WindowsProgramBytes(), true},
                    ProgramCase{"SignatureRightAfterTheHeader", WindowsProgramBytes(0x40), true},
                    ProgramCase{"DosProgramWithoutSignature", WindowsProgramBytes(0x80, "NE\0\0"s), false},
                    ProgramCase{"SignatureOffsetPastTheEnd", "MZ" + std::string(0x3A, '\0') + test::U32(0x10000), false},
                    ProgramCase{"TooShortForTheOffset", "MZ\x90\0"s, false},
                    ProgramCase{"LinuxProgram", "\x7f" "ELF\x02\x01\x01" + std::string(64, '\0'), false},
                    ProgramCase{"Script", "#!/bin/sh\nexit 0\n", false},
                    ProgramCase{"Empty", "", false}),
    test::CaseName());

struct WinePrefixCase {
  const char* name;
  std::optional<std::string> winePrefix; // "%t" stands for the test's folder
  const char* userReg;                   // the prefix's user.reg; null: none
  const char* driveC;                    // where dosdevices/c: leads; null: no record
  std::string expected;                  // "%t" as above
};

class WinePrefix : public testing::TestWithParam<WinePrefixCase> {};

// The folder of a Windows game is the one Wine gives it in the prefix, from
// the prefix's own records where it has them; nothing is made for it.
TEST_P(WinePrefix, FollowsThePrefixsRecords) {
  const WinePrefixCase& c = GetParam();
  test::TTempFolder folder;
  const auto expand = [&folder](std::string text) {
    // Replaces the first "%t" only, which is enough as no case has two; text without it, such as
    // "/mnt/windows/...", comes back unchanged.
    if (const auto at = text.find("%t"); at != std::string::npos)
      text.replace(at, 2, folder.Path().string());
    return text;
  };
  const std::string program = folder.File("Ombrel.exe");
  test::WriteBytes(program, WindowsProgramBytes());
  // Mirrors the lookup under test: WINEPREFIX when set, otherwise .wine in the HOME that is set
  // below.
  const std::string prefix = c.winePrefix ? expand(*c.winePrefix) : folder.File("home") + "/.wine";
  // Making dosdevices also makes the prefix that user.reg is written into. Cases without records
  // skip this, so that their prefix really does not exist.
  if (c.userReg || c.driveC)
    std::filesystem::create_directories(prefix + "/dosdevices");
  if (c.userReg)
    test::WriteBytes(prefix + "/user.reg", c.userReg);
  // A relative link target counts from dosdevices, so "../drive_c" means drive_c in the prefix.
  // The target itself is never created: the link has to be followed by its text, not by opening
  // what it leads to.
  if (c.driveC)
    std::filesystem::create_directory_symlink(c.driveC, prefix + "/dosdevices/c:");
  test::TScopedEnv wine("WINEPREFIX", c.winePrefix ? std::optional(expand(*c.winePrefix)) : std::nullopt);
  test::TScopedEnv home("HOME", folder.File("home"));
  test::TScopedEnv user("USER", "player");
  // Taken after the setup, so a difference can come only from the lookup.
  const auto before = folder.Names();
  EXPECT_EQ(platform::UserAppDataFolder(program), expand(c.expected));
  EXPECT_EQ(folder.Names(), before) << "something was made";
}

// Both sections have an "AppData" value, and the one under "Shell Folders", already expanded, must
// win. Its user is gamer while USER is player, so the result shows that the record was read.
// "Administrative Tools" begins with the same path and must not be taken for it. Four backslashes
// here are two in the file, which stand for one in the path.
const char* const ShellFolders =
    "WINE REGISTRY Version 2\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders] 1\n"
    "\"AppData\"=str(2):\"%USERPROFILE%\\\\AppData\\\\Roaming\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
    "#time=1dd8d16668235a0\n"
    "\"Administrative Tools\"=\"C:\\\\users\\\\gamer\\\\AppData\\\\Roaming\\\\Tools\"\n"
    "\"AppData\"=\"C:\\\\users\\\\gamer\\\\AppData\\\\Roaming\"\n";

// Without the expanded record the result is the folder of USER, player.
const char* const OnlyUserShellFolders =
    "WINE REGISTRY Version 2\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\User Shell Folders] 1\n"
    "\"AppData\"=str(2):\"%USERPROFILE%\\\\AppData\\\\Roaming\"\n";

// The expected path shows the steps: Z: becomes dosdevices/z: in lower case, the backslashes
// become slashes, and the trailing one is dropped.
const char* const OtherDrive =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1\n"
    "\"AppData\"=\"Z:\\\\srv\\\\roaming\\\\\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, WinePrefix,
    testing::Values(
        WinePrefixCase{"NoPrefixYet", "%t/absent", nullptr, nullptr, "%t/absent/drive_c/users/player/AppData/Roaming"},
        WinePrefixCase{"DefaultPrefixInTheHomeFolder", std::nullopt, nullptr, nullptr,
                       "%t/home/.wine/drive_c/users/player/AppData/Roaming"},
        WinePrefixCase{"RecordedFolderOfAnotherUser", "%t/prefix", ShellFolders, "../drive_c",
                       "%t/prefix/drive_c/users/gamer/AppData/Roaming"},
        WinePrefixCase{"OnlyTheUnexpandedRecord", "%t/prefix", OnlyUserShellFolders, "../drive_c",
                       "%t/prefix/drive_c/users/player/AppData/Roaming"},
        WinePrefixCase{"DriveCElsewhere", "%t/prefix", nullptr, "/mnt/windows", "/mnt/windows/users/player/AppData/Roaming"},
        // Z: is not recorded here, and only C: has a default: the record's path is kept.
        WinePrefixCase{"RecordedOnADriveWithoutARecord", "%t/prefix", OtherDrive, nullptr,
                       "%t/prefix/dosdevices/z:/srv/roaming"},
        // Wine refuses such a prefix, and a folder under it would depend on the working folder.
        WinePrefixCase{"RelativePrefix", "prefix", nullptr, nullptr, ""}),
    test::CaseName());

TEST(GameConsts, InitialiseFromThisProcessAndFinaliseToEmpty) {
  test::TScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
  InitializeGameConsts();
  // This test is itself a Linux program, so XDG_DATA_HOME applies, extended by the game's folder
  // and a closing separator.
  EXPECT_EQ(GameDataPath, "/srv/data/Tavelune/");
  EXPECT_EQ(GameCachePath, "/srv/data/Tavelune/Cache/");
  // The levels sit beside this very test executable.
  EXPECT_EQ(LevelsPath, ExtractFilePath(platform::ExecutablePath()) + "Levels/");
  // An absolute path keeps the levels reachable whatever the working folder is.
  EXPECT_TRUE(LevelsPath.starts_with("/"));
  // These paths are globals shared by the whole test process, so they are emptied again before
  // other tests run.
  FinalizeGameConsts();
  EXPECT_EQ(GameDataPath, "");
  EXPECT_EQ(LevelsPath, "");
}

} // namespace
