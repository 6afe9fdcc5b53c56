// The Windows platform layer under a real Win32 (Wine in CI): folders, the
// settings file's sharing and replacement, and starting a program. Error
// texts are compared with the system's own text for the code, never with a
// wording of ours: Wine's texts differ from Windows'.
//
// This program has no manifest, so its ANSI code page is the system's (1252
// under the tests' Wine): paths outside it pass only through W functions.

#include "config/CFGManager.h"
#include "game/CommonMethodsLight.h"
#include "launcher/ShellRun.h"
#include "config/Exceptions.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Processes.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <thread>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

std::string ExpectedMessage(const char* action, const std::string& path, DWORD code) {
  return platform::Win32Error(action, path, code).Message();
}

// Another program's hold on a file, with the given sharing.
class THeldFile {
public:
  THeldFile(const std::string& path, DWORD access, DWORD share)
      : FHandle(::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~THeldFile() {
    if (FHandle != INVALID_HANDLE_VALUE)
      ::CloseHandle(FHandle);
  }
  bool Held() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
  HANDLE FHandle;
};

TEST(Win32Folders, ApplicationDataIsTheShellsAbsoluteFolder) {
  const std::string folder = platform::UserAppDataFolder({});
  ASSERT_GE(folder.size(), 3u) << folder;
  EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
  EXPECT_NE(folder.back(), '\\') << folder;
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(Win32Folders, TheExecutablesPathIsItsFullWindowsPath) {
  const std::string path = platform::ExecutablePath();
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_TRUE(path.ends_with("\\platform_tests.exe")) << path;
  EXPECT_EQ(ExtractFilePath(path), path.substr(0, path.size() - std::string("platform_tests.exe").size()));
}

class Win32Files : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string settings = folder.File("GameCfg.cfg");
  std::string original = test::SettingsFile({1280, 720, 32, 60, 44, 5, 0});

  void SetUp() override { test::WriteBytes(settings, original); }

  TCFGManager Changed() {
    TCFGManager config;
    config.LoadFromFile(settings);
    config.ColourDepth = 16;
    return config;
  }
};

TEST_F(Win32Files, AFileAnotherProgramHoldsOpenIsNeitherReadNorReplaced) {
  TCFGManager config = Changed();
  const THeldFile held(settings, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(held.Held());
  try {
    config.SaveToFile(settings);
    FAIL() << "the save succeeded";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_SHARING_VIOLATION));
  }
  // Reading takes the file without sharing, so a reader's hold stops it too.
  try {
    TCFGManager().LoadFromFile(settings);
    FAIL() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", settings, ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(test::ReadBytes(settings), original);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

TEST_F(Win32Files, AReadOnlyFileIsNotReplaced) {
  TCFGManager config = Changed();
  ASSERT_TRUE(::SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    config.SaveToFile(settings);
    ADD_FAILURE() << "the save succeeded";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_ACCESS_DENIED));
  }
  ::SetFileAttributesA(settings.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(settings), original);
}

TEST_F(Win32Files, AMissingFileIsReportedWithTheSystemsText) {
  const std::string missing = folder.File("absent.cfg");
  try {
    TCFGManager().LoadFromFile(missing);
    FAIL() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", missing, ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(error.Message().ends_with(".")) << "the system's full stop is trimmed";
  }
}

// A save replaces the file whole and cleans up what killed saves left; a
// temporary that a save in progress holds stays.
TEST_F(Win32Files, ASaveReplacesTheFileAndRemovesOnlyDeadTemporaries) {
  const std::string dead = folder.File(".GameCfg.cfg.dead.tmp");
  const std::string busy = folder.File(".GameCfg.cfg.busy.tmp");
  test::WriteBytes(dead, "left by a killed save");
  test::WriteBytes(busy, "a save in progress");
  {
    const THeldFile inProgress(busy, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(inProgress.Held());
    Changed().SaveToFile(settings);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{".GameCfg.cfg.busy.tmp", "GameCfg.cfg"}));
  }
  EXPECT_EQ(test::ReadBytes(settings), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
}

// A device is no settings file: refused, as on Linux and with the same
// words, not read as an empty file.
TEST(Win32Device, IsNoSettingsFile) {
  const std::string device = "\\\\.\\NUL";
  try {
    TCFGManager().LoadFromFile(device);
    ADD_FAILURE() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"" + device + "\". Not a regular file");
  }
}

// The launcher refuses to start itself as the game: a hard link is the same
// file, a copy is not.
TEST_F(Win32Files, AHardLinkIsTheSameFileAndACopyIsNot) {
  const std::string link = folder.File("link.cfg");
  const std::string copy = folder.File("copy.cfg");
  ASSERT_TRUE(::CreateHardLinkA(link.c_str(), settings.c_str(), nullptr));
  ASSERT_TRUE(::CopyFileA(settings.c_str(), copy.c_str(), TRUE));
  EXPECT_TRUE(platform::IsSameFile(link, settings));
  EXPECT_FALSE(platform::IsSameFile(copy, settings));
  EXPECT_FALSE(platform::IsSameFile(folder.File("absent.cfg"), folder.File("absent.cfg")));
}

// The game is looked for in its folder only: a decoy in the working folder
// is never started in its place.
TEST(Win32Start, AGameMissingFromItsFolderIsNotLookedForElsewhere) {
  test::TTempFolder work;
  test::TTempFolder game;
  const std::string report = work.File("decoy-report");
  test::TScopedEnv reportEnv("GAME_REPORT", report);
  fs::copy_file(fs::path(platform::ExecutablePath()).parent_path() / "Ombrel.exe", work.File("Ombrel.exe"));
  const fs::path before = fs::current_path();
  fs::current_path(work.Path());
  const bool started = !ShellRun("Ombrel.exe", "", game.Folder());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  fs::current_path(before);
  EXPECT_FALSE(started);
  EXPECT_FALSE(fs::exists(report)) << "the decoy in the working folder ran";
}

TEST(Win32Start, TheGameStartsInItsFolderWithNoArguments) {
  test::TTempFolder game;
  const std::string report = game.File("report");
  test::TScopedEnv reportEnv("GAME_REPORT", report);
  fs::copy_file(fs::path(platform::ExecutablePath()).parent_path() / "Ombrel.exe", game.File("Ombrel.exe"));
  const platform::TSystemError error = ShellRun("Ombrel.exe", "", game.Folder());
  ASSERT_FALSE(error) << error.Message();
  ASSERT_TRUE(test::WaitForFile(report));
  const std::string text = test::ReadBytes(report);
  EXPECT_NE(text.find("cwd=" + game.Path().string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("args=0\n"), std::string::npos) << text;
}

// Folders made, listed and removed with the W functions in their long form:
// the standard library's take no path of MAX_PATH or more.
std::wstring LongForm(const std::string& path) {
  std::wstring wide;
  EXPECT_TRUE(platform::SystemPath(path, wide)) << path;
  return wide;
}

std::string MakeFolder(const std::string& parent, const std::string& name) {
  const std::string folder = parent + name + "\\";
  EXPECT_TRUE(::CreateDirectoryW(LongForm(folder).c_str(), nullptr)) << folder;
  return folder;
}

// The names in folder, sorted; with subfolder, its subfolders only.
std::vector<std::string> Names(const std::string& folder, bool subfolders = false) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(LongForm(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    const std::string name = platform::Narrow(found.cFileName);
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name != "." && name != ".." && isFolder == subfolders)
      names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::string& folder) {
  for (const std::string& name : Names(folder, true))
    RemoveTree(folder + name + "\\");
  for (const std::string& name : Names(folder))
    ::DeleteFileW(LongForm(folder + name).c_str());
  ::RemoveDirectoryW(LongForm(folder).c_str());
}

struct PathCase {
  const char* name;
  std::vector<std::string> folders; // made in turn under the temporary folder
  std::size_t settingsLength;       // the settings path's length, or 0 for any
};

// Names the folder for a settings path of length characters, of ASCII
// components of at most 100.
std::vector<std::string> FoldersForLength(const std::string& base, std::size_t length) {
  std::vector<std::string> folders;
  std::size_t used = base.size() + std::string("GameCfg.cfg").size();
  while (used < length) {
    const std::size_t part = std::min<std::size_t>(length - used - 1, 100);
    folders.push_back(std::string(part, 'p'));
    used += part + 1;
  }
  return folders;
}

class Win32Paths : public testing::TestWithParam<PathCase> {
protected:
  test::TTempFolder root;
  std::string folder;
  std::string settings;
  std::string original = test::SettingsFile({1280, 720, 32, 60, 44, 5, 0});

  void SetUp() override {
    folder = root.Folder();
    std::vector<std::string> names = GetParam().folders;
    if (GetParam().settingsLength > 0)
      names = FoldersForLength(folder, GetParam().settingsLength);
    for (const std::string& name : names)
      folder = MakeFolder(folder, name);
    settings = folder + "GameCfg.cfg";
    if (GetParam().settingsLength > 0) {
      ASSERT_EQ(settings.size(), GetParam().settingsLength);
    }
    test::WriteBytes(Long(settings), original);
  }
  // What TTempFolder cannot remove.
  void TearDown() override { RemoveTree(root.Folder()); }

  static std::string Long(const std::string& path) { return platform::Narrow(LongForm(path)); }
};

// A folder named in any script, or so deep that the settings file's path
// passes MAX_PATH: the file loads and saves there (the temporary beside it
// has a longer name still), and its errors name it as it is.
TEST_P(Win32Paths, TheSettingsFileLoadsAndSaves) {
  TCFGManager config;
  config.LoadFromFile(settings);
  EXPECT_EQ(config.ResolutionCode, 44);
  config.ColourDepth = 16;
  config.SaveToFile(settings);
  EXPECT_EQ(test::ReadBytes(Long(settings)), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"GameCfg.cfg"});

  const std::string missing = folder + "absent.cfg";
  try {
    TCFGManager().LoadFromFile(missing);
    ADD_FAILURE() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", missing, ERROR_FILE_NOT_FOUND));
  }
}

// The game starts from such a folder; the shell, which takes no path of
// MAX_PATH or more, gets a long one by its short (8.3) name.
TEST_P(Win32Paths, TheGameStartsFromIt) {
  const std::string game = Long(folder + "Ombrel.exe");
  const std::wstring source = platform::Widen(platform::ExecutablePath());
  ASSERT_TRUE(::CopyFileW((source.substr(0, source.rfind(L'\\') + 1) + L"Ombrel.exe").c_str(),
                          platform::Widen(game).c_str(), FALSE));
  const std::string report = root.File("report");
  test::TScopedEnv reportEnv("GAME_REPORT", report);
  const platform::TSystemError error = ShellRun("Ombrel.exe", "", folder);
  ASSERT_FALSE(error) << error.Message();
  ASSERT_TRUE(test::WaitForFile(report));
  const std::string text = test::ReadBytes(report);
  const std::string cwd = text.substr(4, text.find('\n') - 4);
  std::wstring expanded(32768, L'\0');
  expanded.resize(::GetLongPathNameW(platform::Widen(cwd).c_str(), expanded.data(), 32768));
  EXPECT_EQ(platform::Narrow(expanded) + "\\", folder) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32Paths,
    testing::Values(PathCase{"Cyrillic", {"Дмитрий"}, 0}, PathCase{"Chinese", {"游戏"}, 0},
                    PathCase{"Accented", {"Téléchargements", "Jürgen"}, 0},
                    PathCase{"SettingsPathOf250Characters", {}, 250},
                    // The settings path at MAX_PATH and past it.
                    PathCase{"SettingsPathOf260Characters", {}, 260},
                    PathCase{"SettingsPathOf261Characters", {}, 261},
                    PathCase{"SettingsPathOf300Characters", {}, 300}),
    test::CaseName());

// A start that fails before the shell is asked is the launcher's to show; one
// the shell refuses, the shell has shown.
TEST(Win32Start, SaysWhetherTheSystemHasShownTheFailure) {
  test::TTempFolder game;
  const platform::TSystemError missingFolder = platform::StartProgram("Ombrel.exe", "", game.Folder() + "游戏\\");
  EXPECT_EQ(missingFolder.Message(),
            ExpectedMessage("Cannot open folder", game.Folder() + "游戏\\", ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(missingFolder.Shown());
  const platform::TSystemError missingGame = platform::StartProgram("Ombrel.exe", "", game.Folder());
  EXPECT_TRUE(missingGame.Failed());
  EXPECT_TRUE(missingGame.Shown());
}

// Another program's hold on the settings file for a while, from a thread of
// its own: opened at once, let go after the time.
class THold {
public:
  THold(const std::string& path, DWORD access, DWORD share, int milliseconds) {
    FHandle = ::CreateFileW(LongForm(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    FThread = std::thread([this, milliseconds] {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      if (FHandle != INVALID_HANDLE_VALUE)
        ::CloseHandle(FHandle);
    });
  }
  ~THold() { FThread.join(); }
  bool Held() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
  std::thread FThread;
};

struct HoldCase {
  const char* name;
  bool saving;      // a save, else a load
  int milliseconds; // how long the file is held
  bool lands;
};

class Win32Holds : public Win32Files, public testing::WithParamInterface<HoldCase> {};

// A moment's hold (a scanner, an indexer, the game reading its settings) is
// waited out, on the start-up read as on a save; a hold of seconds fails as
// before, naming the settings file, and leaves everything as it was.
TEST_P(Win32Holds, AreWaitedOutForAMoment) {
  const HoldCase& c = GetParam();
  TCFGManager config = Changed();
  {
    const THold hold(settings, GENERIC_READ, c.saving ? FILE_SHARE_READ : 0, c.milliseconds);
    ASSERT_TRUE(hold.Held());
    try {
      if (c.saving)
        config.SaveToFile(settings);
      else
        TCFGManager().LoadFromFile(settings);
      EXPECT_TRUE(c.lands) << "it did not wait for the hold to end";
    } catch (const EStreamError& error) {
      EXPECT_FALSE(c.lands) << error.Message();
      EXPECT_EQ(error.Message(), ExpectedMessage(c.saving ? "Cannot create file" : "Cannot open file", settings,
                                                 ERROR_SHARING_VIOLATION));
    }
  } // the hold ends
  EXPECT_EQ(test::ReadBytes(settings), c.saving && c.lands ? test::SettingsFile({1280, 720, 16, 60, 44, 5, 0})
                                                           : original);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32Holds,
                         testing::Values(HoldCase{"ASaveFor300Ms", true, 300, true},
                                         HoldCase{"ASaveFor5Seconds", true, 5000, false},
                                         HoldCase{"ALoadFor300Ms", false, 300, true},
                                         HoldCase{"ALoadFor5Seconds", false, 5000, false}),
                         test::CaseName());

// A folder where the settings file should be is refused, and is not waited
// for as another program's hold would be.
TEST(Win32Folder, WhereTheFileShouldBeIsRefused) {
  test::TTempFolder folder;
  const std::string settings = folder.File("GameCfg.cfg");
  ASSERT_TRUE(::CreateDirectoryW(LongForm(settings).c_str(), nullptr));
  try {
    TCFGManager().LoadFromFile(settings);
    ADD_FAILURE() << "the load succeeded";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot open file", settings, ERROR_ACCESS_DENIED));
  }
  try {
    TCFGManager().SaveToFile(settings);
    ADD_FAILURE() << "the save succeeded";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

// A scanner that opens the new temporary without letting it be deleted
// cannot open it at all, so it cannot stop the save.
TEST_F(Win32Files, AScannerCannotHoldTheTemporary) {
  TCFGManager config = Changed();
  test::TFaultyFileSystem files;
  std::unique_ptr<THold> scanner;
  files.BeforeEachCall([&](const std::string& call) {
    if (call != "Install")
      return;
    const std::vector<std::string> names = Names(folder.Folder());
    ASSERT_EQ(names.size(), 2u) << "no temporary beside the file";
    scanner = std::make_unique<THold>(folder.File(names.front()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      5000);
  });
  config.SaveToFile(settings, files);
  ASSERT_NE(scanner, nullptr);
  EXPECT_FALSE(scanner->Held()) << "the scanner holds the temporary";
  EXPECT_EQ(test::ReadBytes(settings), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
}

// A scanner that watches the folder and opens each new temporary the moment
// it appears, without letting it be deleted, for 300 ms: it never gets it,
// and no save fails or leaves a temporary behind.
TEST_F(Win32Files, AScannerWatchingTheFolderNeverCatchesTheTemporary) {
  std::atomic<bool> stop = false;
  std::atomic<int> caught = 0;
  std::thread scanner([&] {
    const std::wstring pattern = LongForm(folder.File(".GameCfg.cfg.*.tmp"));
    while (!stop) {
      WIN32_FIND_DATAW found{};
      const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
      if (search == INVALID_HANDLE_VALUE)
        continue;
      ::FindClose(search);
      const HANDLE held = ::CreateFileW(LongForm(folder.File(platform::Narrow(found.cFileName))).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (held != INVALID_HANDLE_VALUE) {
        ++caught;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::CloseHandle(held);
      }
    }
  });
  std::vector<std::string> failures;
  for (int round = 0; round < 200; ++round) {
    try {
      Changed().SaveToFile(settings);
    } catch (const EStreamError& error) {
      failures.push_back(error.Message());
    }
  }
  stop = true;
  scanner.join();
  EXPECT_EQ(caught, 0);
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

// The saved file keeps what the player or the game set on the old one.
// Hidden, system and archive, and "not content-indexed" where the system
// keeps it when it is set: Windows does; Wine 8 drops it, so under Wine
// only the other three are shown.
TEST_F(Win32Files, ASavedFileKeepsItsAttributes) {
  constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  constexpr DWORD NotIndexed = FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  ASSERT_TRUE(::SetFileAttributesW(LongForm(settings).c_str(), Kept | NotIndexed));
  const DWORD set = ::GetFileAttributesW(LongForm(settings).c_str()) & (Kept | NotIndexed);
  ASSERT_EQ(set & Kept, Kept) << "this file system keeps no attributes";
  if ((set & NotIndexed) == 0)
    std::printf("  this system dropped \"not content-indexed\" as it was set: not checked here\n");
  Changed().SaveToFile(settings);
  EXPECT_EQ(::GetFileAttributesW(LongForm(settings).c_str()) & (Kept | NotIndexed), set);
  EXPECT_EQ(test::ReadBytes(settings), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
  ::SetFileAttributesW(LongForm(settings).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The import address table's slot of kernel32's function name in this
// program, which the platform's calls go through.
void** ImportSlot(const char* name) {
  auto* base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (::lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0)
      continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

// While the object lives, this program's import of one of kernel32's
// functions points at Hook's Call, which may call Real, the function itself.
template <class Hook, class Function> class TImportHook {
public:
  explicit TImportHook(const char* name) : FSlot(ImportSlot(name)) {
    if (FSlot != nullptr) {
      Real = reinterpret_cast<Function>(*FSlot);
      Point(reinterpret_cast<void*>(&Hook::Call));
    }
  }
  ~TImportHook() {
    if (FSlot != nullptr)
      Point(reinterpret_cast<void*>(Real));
  }
  TImportHook(const TImportHook&) = delete;
  TImportHook& operator=(const TImportHook&) = delete;
  bool Installed() const { return FSlot != nullptr; }

  static inline Function Real = nullptr;

private:
  void Point(void* function) {
    DWORD previous = 0;
    ::VirtualProtect(FSlot, sizeof *FSlot, PAGE_READWRITE, &previous);
    *FSlot = function;
    ::VirtualProtect(FSlot, sizeof *FSlot, previous, &previous);
  }

  void** FSlot;
};

// A system whose WriteFile takes fewer bytes than asked (at most half, as a
// network share or a filter driver may), counted.
struct TShortWrites
    : TImportHook<TShortWrites, BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)> {
  TShortWrites() : TImportHook("WriteFile") {}
  static inline std::atomic<int> Shortened = 0;

  static BOOL WINAPI Call(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    if (count > 1 && ::GetFileType(file) == FILE_TYPE_DISK) {
      count /= 2;
      ++Shortened;
    }
    return Real(file, data, count, written, overlapped);
  }
};

// A program that opens each new temporary in the moment between its
// creation and its lock, the first few times: the lock's open of an
// existing temporary (read and delete access) fails as a sharing violation.
struct TLocksRefused
    : TImportHook<TLocksRefused, HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)> {
  explicit TLocksRefused(int times) : TImportHook("CreateFileW") { Left = times; }
  static inline std::atomic<int> Left = 0;
  static inline std::atomic<int> Refused = 0;

  static HANDLE WINAPI Call(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                            DWORD flags, HANDLE model) {
    if (access == (GENERIC_READ | DELETE) && disposition == OPEN_EXISTING && std::wcsstr(name, L".tmp") != nullptr &&
        Left > 0) {
      --Left;
      ++Refused;
      ::SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    return Real(name, access, share, security, disposition, flags, model);
  }
};

// The save's write loop goes on where a short write stopped: the file is
// whole, a large text and all.
TEST_F(Win32Files, ShortWritesStillSaveTheWholeFile) {
  TCFGManager config = Changed();
  config.ExtraText = std::string(100 << 10, 'x');
  config.SaveToFile(folder.File("expected"));
  const std::string expected = test::ReadBytes(folder.File("expected"));
  {
    const TShortWrites shortWrites;
    ASSERT_TRUE(shortWrites.Installed()) << "this program does not import WriteFile";
    config.SaveToFile(settings);
  }
  EXPECT_GT(TShortWrites::Shortened.load(), 1);
  EXPECT_TRUE(test::ReadBytes(settings) == expected) << test::ReadBytes(settings).size() << " bytes, not " << expected.size();
}

// A temporary whose lock cannot be taken is removed, and the save goes on
// with the next name; only a lock refused at every try fails it, naming the
// settings file.
TEST_F(Win32Files, ATemporaryWhoseLockFailsIsRemovedAndTheNextTried) {
  {
    const TLocksRefused refused(3);
    ASSERT_TRUE(refused.Installed()) << "this program does not import CreateFileW";
    Changed().SaveToFile(settings);
  }
  EXPECT_EQ(TLocksRefused::Refused.load(), 3);
  EXPECT_EQ(test::ReadBytes(settings), test::SettingsFile({1280, 720, 16, 60, 44, 5, 0}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});

  const std::string before = test::ReadBytes(settings);
  {
    const TLocksRefused refused(1000);
    try {
      TCFGManager().SaveToFile(settings);
      ADD_FAILURE() << "the save succeeded";
    } catch (const EFCreateError& error) {
      EXPECT_EQ(error.Message(), ExpectedMessage("Cannot create file", settings, ERROR_SHARING_VIOLATION));
    }
  }
  EXPECT_EQ(test::ReadBytes(settings), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

// Saves killed part-way leave a temporary each; the next save removes them
// before it makes its own, so that at most one is ever left.
TEST_F(Win32Files, ASaveFirstRemovesTheTemporariesOfKilledSaves) {
  for (const char* dead : {".GameCfg.cfg.dead1.tmp", ".GameCfg.cfg.dead2.tmp", ".GameCfg.cfg.dead3.tmp"})
    test::WriteBytes(folder.File(dead), "left by a killed save");
  test::TFaultyFileSystem files;
  std::vector<std::string> whileWriting;
  files.BeforeEachCall([&](const std::string& call) {
    if (call == "Write" && whileWriting.empty())
      whileWriting = Names(folder.Folder());
  });
  Changed().SaveToFile(settings, files);
  ASSERT_EQ(whileWriting.size(), 2u) << "the dead temporaries are still there while the save writes";
  EXPECT_EQ(whileWriting.back(), "GameCfg.cfg");
  EXPECT_TRUE(whileWriting.front().starts_with(".GameCfg.cfg.") && whileWriting.front().find("dead") == std::string::npos)
      << whileWriting.front();
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

} // namespace
