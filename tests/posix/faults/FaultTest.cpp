// Saving under faults: killed at random moments, system calls failing one by
// one, a full disk, two savers at once, and files the user may not write.
// After each, the settings file must load and hold one whole content.

#include "tests/posix/faults/FaultContent.h"
#include "tests/posix/Process.h"
#include "tests/posix/TraceSteps.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string Tool = SETTINGS_TOOL;

class Faults : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string file = folder.File("GameCfg.cfg");

  void Save(int variant) { FaultContent(variant).SaveToFile(file); }

  // The variant of the file's content, -1 when it does not load whole.
  int LoadedVariant() {
    try {
      TCFGManager loaded;
      loaded.LoadFromFile(file);
      return VariantOf(loaded);
    } catch (const std::exception&) {
      return -1;
    }
  }

  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names = folder.Names();
    std::erase(names, "GameCfg.cfg");
    return names;
  }
};

TEST_F(Faults, AKilledSaveNeverCostsTheFile) {
  Save(1);
  std::mt19937 random(20261215);
  // Counted from the first temporary the saver makes, whatever its start took.
  std::uniform_int_distribution<int> delay(0, 3000);
  int leftTemporaries = 0;
  for (int kill = 0; kill < 300; ++kill) {
    test::TBackgroundProcess saver(Tool, {"save-loop", file, "1", "2"}, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(saver.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::WaitLimit);
    while (Temporaries().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    saver.Kill(SIGKILL);
    const int variant = LoadedVariant();
    ASSERT_TRUE(variant == 1 || variant == 2) << "after kill " << kill;
    leftTemporaries += Temporaries().empty() ? 0 : 1;
  }
  std::printf("  killed 300 savers; %d died within a save, leaving its temporary\n", leftTemporaries);
  EXPECT_GT(leftTemporaries, 0) << "no kill landed within a save";
  Save(2);
  EXPECT_EQ(LoadedVariant(), 2);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "a later save leaves none behind";
}

// Writes that take fewer bytes than asked (each at most half) are gone on
// with where they stopped: the saved file is whole, through the temporary as
// through a rewrite in place (in a folder that only root may write, for the
// unprivileged user, the file being theirs).
TEST_F(Faults, ShortWritesStillSaveTheWholeFile) {
  Save(3);
  FaultContent(2).SaveToFile(folder.File("expected"));
  const std::string expected = test::ReadBytes(folder.File("expected"));
  fs::remove(folder.File("expected"));
  // The sanitizers' runtime comes first in the program, the preload before it.
  const std::map<std::string, std::optional<std::string>> preloaded = {
      {"LD_PRELOAD", SHORT_WRITES}, {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"}};
  const test::TProcessResult result = test::RunProgram(Tool, {"save", file, "2"}, preloaded);
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  EXPECT_TRUE(test::ReadBytes(file) == expected) << test::ReadBytes(file).size() << " bytes, not " << expected.size();
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  // In place: root, whom permission bits do not stop, saves as nobody;
  // any other user in a folder of theirs that they may not write.
  Save(3);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(folder.Path().c_str(), root ? 0755 : 0555), 0);
  const test::TProcessResult inPlace =
      root ? test::RunProgram("/usr/bin/setpriv",
                              {"--reuid=65534", "--regid=65534", "--clear-groups", Tool, "save", file, "2"}, preloaded)
           : test::RunProgram(Tool, {"save", file, "2"}, preloaded);
  ::chmod(folder.Path().c_str(), 0755);
  if (root && inPlace.Errors.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as nobody here: " << inPlace.Errors;
  ASSERT_EQ(inPlace.ExitCode, 0) << inPlace.Errors;
  EXPECT_TRUE(test::ReadBytes(file) == expected) << test::ReadBytes(file).size() << " bytes, not " << expected.size();
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// What a power cut may keep of a save: the system keeps the temporary's data
// once it is synced, the rename once the folder is. So the data is synced
// (after its last write) before the rename, and the folder after it.
TEST_F(Faults, ASaveSyncsItsDataBeforeTheRenameAndTheFolderAfter) {
  Save(1);
  const std::string log = folder.File("trace.log");
  const test::TProcessResult traced = test::RunProgram(
      "/usr/bin/strace", {"-f", "-qq", "-y", "-o", log, "-e", "trace=write,fsync,fdatasync,rename,renameat,renameat2",
                          Tool, "save", file, "2"},
      {{"ASAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(traced.ExitCode, 0) << traced.Errors;
  const std::string temporary = R"(<)" + folder.Folder() + R"(\.GameCfg\.cfg\.[a-z0-9]+\.tmp>)";
  const std::string steps = test::TraceSteps(
      log, {{std::regex("write\\(\\d+" + temporary), "write"},
            {std::regex("f(data)?sync\\(\\d+" + temporary), "sync"},
            {std::regex("rename(at2?)?\\(.*GameCfg\\.cfg\\.[a-z0-9]+\\.tmp.*GameCfg\\.cfg\""), "rename"},
            {std::regex("f(data)?sync\\(\\d+<" + folder.Path().string() + ">\\)"), "folder-sync"}});
  fs::remove(log);
  EXPECT_EQ(steps, "write sync rename folder-sync ");
  EXPECT_EQ(LoadedVariant(), 2);
}

TEST_F(Faults, TwoSaversAndAReaderAtOnce) {
  Save(3);
  test::TBackgroundProcess first(Tool, {"save-count", file, "3", "150"}, {});
  test::TBackgroundProcess second(Tool, {"save-count", file, "4", "150"}, {});
  int loads = 0;
  while (first.Wait(0) < 0 || second.Wait(0) < 0) {
    const int variant = LoadedVariant();
    ASSERT_TRUE(variant == 3 || variant == 4) << "load " << loads;
    ++loads;
  }
  EXPECT_EQ(first.Wait(0), 0) << first.Errors();
  EXPECT_EQ(second.Wait(0), 0) << second.Errors();
  EXPECT_GT(loads, 0);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

struct SyscallCase {
  const char* name;    // the system call, as strace names it
  const char* failure; // what a save that cannot recover reports (see Failure);
                       // none: the save recovers from every failing call
};

// What the tool reports: failure's lines, each ended, with %s standing for
// the settings file.
std::regex Failure(const std::string& failure, const std::string& file) {
  const auto escaped = [](const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  };
  std::string pattern;
  for (std::size_t at = 0; at < failure.size();) {
    const std::size_t next = failure.find("%s", at);
    pattern += escaped(failure.substr(at, next - at));
    if (next == std::string::npos)
      break;
    pattern += escaped(file);
    at = next + 2;
  }
  return std::regex(pattern + "\n");
}

class SyscallFault : public Faults, public testing::WithParamInterface<SyscallCase> {
protected:
  // How many calls of the system call come before the save, and in it.
  std::pair<int, int> CountCalls() {
    const std::string log = folder.File("trace.log");
    const test::TProcessResult traced = test::RunProgram(
        "/usr/bin/strace", {"-f", "-qq", "-o", log, "-e", std::string("trace=getppid,") + GetParam().name,
                            Tool, "save", file, "2"},
        {{"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(traced.ExitCode, 0) << traced.Errors;
    const std::regex call("^(\\d+ +)?" + std::string(GetParam().name) + "\\(");
    int before = 0, during = 0, markers = 0;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.find("getppid(") != std::string::npos)
        ++markers;
      else if (std::regex_search(line, call))
        ++(markers == 0 ? before : during);
    }
    fs::remove(log);
    EXPECT_EQ(markers, 2);
    return {before, markers == 2 ? during : 0};
  }
};

TEST_P(SyscallFault, EachFailingCallLeavesTheOldFileOrCompletesTheSave) {
  const std::string name = GetParam().name;
  Save(1);
  const auto [before, during] = CountCalls();
  ASSERT_GT(during, 0) << "the save makes no " << name << " call: injecting tests nothing";
  Save(1);
  const std::string old = test::ReadBytes(file);

  int failed = 0;
  int runtime = 0;
  for (int n = before + 1; n <= before + during; ++n) {
    SCOPED_TRACE(name + " call " + std::to_string(n - before) + " of the save fails");
    test::WriteBytes(file, old);
    const test::TProcessResult result = test::RunProgram(
        "/usr/bin/strace",
        {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
         "inject=" + name + ":error=EIO:when=" + std::to_string(n), Tool, "save", file, "2"},
        {{"ASAN_OPTIONS", "detect_leaks=0"}});
    // Under the sanitizers their runtime makes calls of its own within the
    // save (a write to a pipe, to see whether a virtual call's object can be
    // read); failing one stops the runtime with a failed check of its own,
    // which is no call of the save's and tests nothing of it.
    if (result.Errors.find("Sanitizer") != std::string::npos &&
        result.Errors.find("CHECK failed") != std::string::npos) {
      ++runtime;
      continue;
    }
    if (result.ExitCode == 0) {
      EXPECT_EQ(LoadedVariant(), 2);
    } else if (GetParam().failure == nullptr) {
      ++failed;
      ADD_FAILURE() << "the save failed: " << result.Errors;
    } else {
      ++failed;
      EXPECT_EQ(result.ExitCode, 1) << result.Errors;
      EXPECT_TRUE(std::regex_match(result.Errors, Failure(GetParam().failure, file))) << result.Errors;
      EXPECT_EQ(test::ReadBytes(file), old) << "the old file was changed";
    }
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
  std::printf("  %s: %d calls in the save, %d failures reported, %d recovered, %d the sanitizers' own\n",
              name.c_str(), during, failed, during - failed - runtime, runtime);
  if (GetParam().failure != nullptr) {
    EXPECT_GT(failed, 0) << "no failing " << name << " call made the save fail";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SyscallFault,
    testing::Values(
        SyscallCase{"openat", "EFCreateError: Cannot create file \"%s\". Input/output error"},
        SyscallCase{"write", "EWriteError: Stream write error\nCannot write file \"%s\". Input/output error"},
        SyscallCase{"fsync", "EWriteError: Stream write error\nCannot write file \"%s\". Input/output error"},
        SyscallCase{"fchmod", "EFCreateError: Cannot create file \"%s\". Input/output error"},
        SyscallCase{"rename", "EFCreateError: Cannot create file \"%s\". Input/output error"},
        SyscallCase{"close", "EWriteError: Stream write error\nCannot write file \"%s\". Input/output error"},
        // A temporary whose lock fails is removed, and the next name tried.
        SyscallCase{"flock", nullptr}),
    test::CaseName());

struct FullDiskCase {
  const char* name;
  const char* prepare; // shell commands run once the disk is full, "$0" the disk
  const char* save;    // the command that saves, with the tool as "$1"
  const char* failure; // what it reports (see Failure)
};

class FullDisk : public Faults, public testing::WithParamInterface<FullDiskCase> {};

// A disk too full for the new content: the save fails and the old file stays
// whole, whether it is replaced or, in a folder its user may not write,
// rewritten in place (where the room is reserved before a byte is written).
TEST_P(FullDisk, TheSaveFailsAndKeepsTheOldFile) {
  const std::string disk = folder.File("disk");
  fs::create_directory(disk);
  const std::string script =
      "mount -t tmpfs -o size=256k tmpfs \"$0\" || exit 100\n"
      "\"$1\" save \"$0/GameCfg.cfg\" 1 || exit 101\n"
      "cp \"$0/GameCfg.cfg\" \"$2/old\"\n"
      "dd if=/dev/zero of=\"$0/filler\" bs=4096 2>/dev/null\n"
      "{ " + std::string(GetParam().prepare) + "; } || exit 102\n" + GetParam().save + " \"$0/GameCfg.cfg\" 9 2> \"$2/errors\"; echo $? > \"$2/code\"\n"
      "cmp -s \"$2/old\" \"$0/GameCfg.cfg\" && echo same > \"$2/same\"\n"
      "ls -A \"$0\" > \"$2/names\"\n";
  std::string reason;
  std::vector<std::string> command = test::PrivateMounts(reason);
  if (command.empty())
    GTEST_SKIP() << "no mount namespace of its own here, for a private tmpfs: " << reason;
  command.insert(command.end(), {"/bin/sh", "-c", script, disk, Tool, folder.Path().string()});
  const test::TProcessResult result = test::RunProgram(command.front(), {command.begin() + 1, command.end()},
                                                       {{"ASAN_OPTIONS", "detect_leaks=0"}});
  if (result.ExitCode == 102)
    GTEST_SKIP() << "another user's file cannot be made on the private tmpfs here: " << result.Errors;
  ASSERT_NE(result.ExitCode, 100) << "no private tmpfs: " << result.Errors;
  ASSERT_EQ(result.ExitCode, 0) << result.Errors;
  EXPECT_EQ(test::ReadBytes(folder.File("code")), "1\n");
  // Which file could not be written, and why, goes with the error.
  EXPECT_TRUE(std::regex_match(test::ReadBytes(folder.File("errors")),
                               Failure(GetParam().failure, disk + "/GameCfg.cfg")))
      << test::ReadBytes(folder.File("errors"));
  EXPECT_TRUE(fs::exists(folder.File("same"))) << "the old file was changed";
  EXPECT_EQ(test::ReadBytes(folder.File("names")), "GameCfg.cfg\nfiller\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    testing::Values(FullDiskCase{"Replaced", "true", "\"$1\" save",
                                 "EWriteError: Stream write error\nCannot write file \"%s\". No space left on device"},
                    FullDiskCase{"InPlace",
                                 "chown 65534:65534 \"$0/GameCfg.cfg\" && chmod 0555 \"$0\"",
                                 "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
                                 "\"$1\" save",
                                 "EWriteError: Stream write error\nCannot write file \"%s\". No space left on device"}),
    test::CaseName());

struct PermissionCase {
  const char* name;
  bool asNobody; // saved by the unprivileged user "nobody", else by root
  mode_t folderMode;
  uid_t owner;
  gid_t group;
  mode_t fileMode;
  bool saved; // else refused with "Permission denied" and left as it was
};

class Permission : public Faults, public testing::WithParamInterface<PermissionCase> {};

// The tool run as the unprivileged user "nobody", whom permission bits stop.
test::TProcessResult AsNobody(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", Tool});
  return test::RunProgram("/usr/bin/setpriv", arguments, {{"ASAN_OPTIONS", "detect_leaks=0"}});
}

// Whoever saves, the file keeps its owner, group and mode; a save the user
// may make in place is made, even where no replacement can be. The old
// content is the longer, so that a rewrite in place must also cut the file.
TEST_P(Permission, TheFileKeepsItsOwnerAndIsSavedWhereTheUserMayWriteIt) {
  const PermissionCase& c = GetParam();
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving files to other users needs root";
  const std::string data = folder.File("data");
  fs::create_directory(data);
  const std::string settings = data + "/GameCfg.cfg";
  FaultContent(3).SaveToFile(settings);
  const std::string old = test::ReadBytes(settings);
  FaultContent(1).SaveToFile(folder.File("expected"));
  const std::string expected = test::ReadBytes(folder.File("expected"));
  fs::remove(folder.File("expected"));
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(settings.c_str(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(settings.c_str(), c.fileMode), 0);
  ASSERT_EQ(::chmod(data.c_str(), c.folderMode), 0);

  const std::vector<std::string> save = {"save", settings, "1"};
  const test::TProcessResult result = c.asNobody ? AsNobody(save) : test::RunProgram(Tool, save, {});
  if (c.asNobody && result.Errors.find("setpriv") != std::string::npos)
    GTEST_SKIP() << "cannot run as nobody here: " << result.Errors;
  if (c.saved) {
    EXPECT_EQ(result.ExitCode, 0) << result.Errors;
    EXPECT_EQ(test::ReadBytes(settings) == expected, true) << "not the saved content";
  } else {
    EXPECT_EQ(result.Errors,
              "EFCreateError: Cannot create file \"" + settings + "\". Permission denied\n");
    EXPECT_EQ(test::ReadBytes(settings) == old, true) << "the file was changed";
  }
  struct stat info {};
  ASSERT_EQ(::stat(settings.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, c.owner);
  EXPECT_EQ(info.st_gid, c.group);
  EXPECT_EQ(info.st_mode & 07777, c.fileMode);
  ::chmod(data.c_str(), 0755);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(data))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"GameCfg.cfg"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Permission,
    testing::Values(PermissionCase{"ReadOnlyFile", true, 0777, 65534, 65534, 0444, false},
                    // No temporary can be made beside it: rewritten in place.
                    PermissionCase{"ReadOnlyFolder", true, 0555, 65534, 65534, 0644, true},
                    // A replacement would be nobody's: rewritten in place.
                    PermissionCase{"AnotherUsersFileTheUserMayWrite", true, 0777, 0, 65534, 0664, true},
                    // A replacement made by root, given back to the file's owner.
                    PermissionCase{"RootSavesAUsersFile", false, 0755, 65534, 65534, 0640, true},
                    PermissionCase{"RootSavesASetGroupFile", false, 0755, 65534, 65534, 02640, true},
                    // A group unlike the owner's (a household's shared group, say) stays.
                    PermissionCase{"RootSavesAFileOfASharedGroup", false, 0755, 65534, 100, 0660, true}),
    test::CaseName());

} // namespace
