// Every call a load or a save makes to the file system fails in turn, through
// a file system that fails the one it is told to: the error is the one the
// settings store raises for it, naming the file (in its message, or for a
// read or a write in its detail), and the settings file is
// left byte for byte as it was, with nothing beside it. (The system calls
// beneath each of these are failed on Linux under strace, in tests/posix.)

#include "config/CFGManager.h"
#include "config/Exceptions.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// A settings file large enough that loading reads it, and saving writes it,
// in several pieces (the streams move 64 KiB at a time).
std::string LargeSettingsFile() {
  test::TSettingsBytes file = test::SettingsBytes({1280, 720, 32, 60, 44, 5, 0});
  file.ExtraText = test::Counted(std::string(150000, 'x'));
  return file.Bytes();
}

struct TExpectedFailure {
  std::string ClassName;
  std::string Message;
  std::string Cause; // the system failure's message carried with it
};

// What the settings store raises when the named call fails for path: a
// failure to open, create or replace says all in its message; one to read
// or write keeps the stream's text. Each carries the failure, which names
// the settings file.
TExpectedFailure ExpectedFailure(const std::string& call, const std::string& path) {
  static const std::map<std::string, std::pair<std::string, std::string>> ByCall = {
      {"OpenForReading", {"EFOpenError", "Cannot open file"}},
      {"Read", {"EReadError", "Cannot read file"}},
      {"Skip", {"EReadError", "Cannot read file"}},
      {"BeginReplacement", {"EFCreateError", "Cannot create file"}},
      {"KeepAttributes", {"EFCreateError", "Cannot create file"}},
      {"Write", {"EWriteError", "Cannot write file"}},
      {"Flush", {"EWriteError", "Cannot write file"}},
      {"Close", {"EWriteError", "Cannot write file"}},
      {"Install", {"EFCreateError", "Cannot create file"}},
  };
  const auto& [className, action] = ByCall.at(call);
  const std::string fault = test::TFaultyFileSystem::Fault(action.c_str(), path).Message();
  if (className == "EReadError")
    return {className, "Stream read error", fault};
  if (className == "EWriteError")
    return {className, "Stream write error", fault};
  return {className, fault, fault};
}

class FileFaults : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string settings = folder.File("GameCfg.cfg");
  std::string original = LargeSettingsFile();

  void SetUp() override { test::WriteBytes(settings, original); }

  // Runs operation once to learn its calls, which must include each of
  // kinds and more than one of repeated, then once with each failing.
  template <class Operation>
  void FailEachCall(Operation operation, const std::set<std::string>& kinds, const std::string& repeated) {
    test::TFaultyFileSystem counting;
    operation(counting);
    test::WriteBytes(settings, original);
    EXPECT_EQ(std::set<std::string>(counting.Calls().begin(), counting.Calls().end()), kinds);
    EXPECT_GT(std::count(counting.Calls().begin(), counting.Calls().end(), repeated), 1) << repeated;
    for (std::size_t failAt = 0; failAt < counting.Calls().size(); ++failAt) {
      const std::string& call = counting.Calls()[failAt];
      SCOPED_TRACE("call " + std::to_string(failAt) + ": " + call);
      test::TFaultyFileSystem failing(static_cast<int>(failAt));
      const TExpectedFailure expected = ExpectedFailure(call, settings);
      try {
        operation(failing);
        ADD_FAILURE() << "no error";
      } catch (const Exception& error) {
        EXPECT_EQ(error.ClassName(), expected.ClassName);
        EXPECT_EQ(error.Message(), expected.Message);
        EXPECT_EQ(error.Cause().Message(), expected.Cause);
      }
      EXPECT_EQ(failing.Calls().size(), failAt + 1) << "the operation went on after the failure";
      EXPECT_TRUE(test::ReadBytes(settings) == original) << "the settings file changed";
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
    }
  }
};

TEST_F(FileFaults, ALoadThatFailsAnywhereReportsIt) {
  FailEachCall([this](test::TFaultyFileSystem& files) { TCFGManager().LoadFromFile(settings, files); },
               {"OpenForReading", "Read"}, "Read");
}

TEST_F(FileFaults, ASaveThatFailsAnywhereLeavesTheFileAndNothingBeside) {
  TCFGManager changed;
  changed.LoadFromFile(settings);
  changed.ColourDepth = 16;
  FailEachCall([&](test::TFaultyFileSystem& files) { changed.SaveToFile(settings, files); },
               {"BeginReplacement", "KeepAttributes", "Write", "Flush", "Close", "Install"}, "Write");
  // And without a failure it saves.
  changed.SaveToFile(settings);
  EXPECT_FALSE(test::ReadBytes(settings) == original) << "the save did not land";
}

} // namespace
