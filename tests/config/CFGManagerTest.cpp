#include "tests/config/AllocationProbe.h"
#include "config/CFGManager.h"
#include "config/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <vector>

// Shows a list's lines when an expectation fails.
void PrintTo(const TStringList& list, std::ostream* out) {
  *out << "{";
  for (const std::string_view line : list)
    *out << " \"" << line << "\"";
  *out << " }";
}

namespace {

using namespace std::string_literals;
using test::Counted;
using test::U16;
using test::U32;

using test::NewManagerFile;

// A file with every field non-zero, in file order; HeaderValue and the three
// bytes after it are separate pieces so that truncation can be told apart.
const std::vector<std::string> RichPieces = {
    U16(1280), U16(720), "\x20", "\x3C", "\x2C", "\x05", "\x81", "\xFE", "\x07", "\x02",
    "\x0B", "\x01\x02\xFF",
    Counted("a\nb"),                    // a lone LF
    Counted("one\rtwo\r\n\r\nlast"),    // a lone CR, an empty line, no final break
    U32(0x11223344), U32(0xFFFFFFFF), U32(0x80000001),
    "\x01\x00\xFF" "ABCDEFG"s,
    Counted("te\0xt\xFF"s),              // a zero byte and 0xFF
    U32(7), U32(0xDEADBEEF), "\x99",
    Counted("x\0dropped"s),             // text after a zero byte is dropped
};

std::string Join(const std::vector<std::string>& pieces) {
  std::string bytes;
  for (const std::string& piece : pieces)
    bytes += piece;
  return bytes;
}

const std::string RichFile = Join(RichPieces);

// The rich file as saving writes it back: every list line ends in CR LF.
const std::string RichFileSaved = test::TSettingsBytes{.Width = 1280,
                                                       .Height = 720,
                                                       .Depth = 0x20,
                                                       .Refresh = 0x3C,
                                                       .Code = 0x2C,
                                                       .Joystick = 0x05,
                                                       .ExtraBytes = "\x81\xFE\x07",
                                                       .RunLauncher = 0x02,
                                                       .Header = "\x0B\x01\x02\xFF",
                                                       .ListA = Counted("a\r\nb\r\n"),
                                                       .ListB = Counted("one\r\ntwo\r\n\r\nlast\r\n"),
                                                       .ExtraValues = U32(0x11223344) + U32(0xFFFFFFFF) +
                                                                      U32(0x80000001),
                                                       .ExtraBlock = "\x01\x00\xFF" "ABCDEFG"s,
                                                       .ExtraText = Counted("te\0xt\xFF"s),
                                                       .MoreValues = U32(7) + U32(0xDEADBEEF),
                                                       .ExtraByte = 0x99,
                                                       .ExtraList = Counted("x\r\n")}
                                        .Bytes();

// Every field as text, in file order, one entry per piece of RichPieces.
std::vector<std::string> Snapshot(const TCFGManager& m) {
  const auto n = [](auto value) { return std::to_string(value); };
  const auto lines = [](const TStringList& list) {
    std::string all;
    for (const std::string_view line : list)
      all += "[" + std::string(line) + "]";
    return all;
  };
  const auto bytes = [](const auto& block) { return std::string(block.begin(), block.end()); };
  return {n(m.ScreenWidth),       n(m.ScreenHeight),     n(m.ColourDepth),
          n(m.RefreshFrequency),  n(m.ResolutionCode),   n(m.JoystickSensitivity),
          n(m.ExtraByte1),        n(m.ExtraByte2),       n(m.ExtraByte3),
          n(m.RunLauncherNextTime), n(m.BestPlayers.HeaderValue),
          bytes(m.BestPlayers.HeaderPadding), lines(m.BestPlayers.ListA),
          lines(m.BestPlayers.ListB), n(m.ExtraValue1), n(m.ExtraValue2),
          n(m.ExtraValue3),       bytes(m.ExtraBlock),   m.ExtraText,
          n(m.ExtraValue4),       n(m.ExtraValue5),      n(m.ExtraByte4),
          lines(m.ExtraList)};
}

// A manager whose every field differs from the rich file's.
TCFGManager Sentinel() {
  TCFGManager m;
  m.ScreenWidth = 1;
  m.ScreenHeight = 2;
  m.ColourDepth = m.RefreshFrequency = m.ResolutionCode = m.JoystickSensitivity = 3;
  m.ExtraByte1 = m.ExtraByte2 = m.ExtraByte3 = m.RunLauncherNextTime = 4;
  m.BestPlayers.HeaderValue = 5;
  m.BestPlayers.HeaderPadding = {6, 6, 6};
  m.BestPlayers.ListA = {"old A"};
  m.BestPlayers.ListB = {"old B"};
  m.ExtraValue1 = m.ExtraValue2 = m.ExtraValue3 = m.ExtraValue4 = m.ExtraValue5 = 8;
  m.ExtraBlock.fill(9);
  m.ExtraText = "old text";
  m.ExtraByte4 = 10;
  m.ExtraList = {"old list"};
  return m;
}

class SettingsFile : public testing::Test {
protected:
  test::TTempFolder folder;
  std::string path = folder.File("GameCfg.cfg");
};

TEST_F(SettingsFile, NewManagerSavesTheSmallestFile) {
  TCFGManager().SaveToFile(path);
  EXPECT_EQ(test::ReadBytes(path), NewManagerFile);
  EXPECT_EQ(std::filesystem::file_size(test::ToFsPath(path)), 63u);
}

TEST_F(SettingsFile, RichFileLoadsEveryField) {
  test::WriteBytes(path, RichFile);
  TCFGManager m;
  m.LoadFromFile(path);
  EXPECT_EQ(m.ScreenWidth, 1280);
  EXPECT_EQ(m.ScreenHeight, 720);
  EXPECT_EQ(m.ColourDepth, 32);
  EXPECT_EQ(m.RefreshFrequency, 60);
  EXPECT_EQ(m.ResolutionCode, 44);
  EXPECT_EQ(m.JoystickSensitivity, 5);
  EXPECT_EQ(m.ExtraByte1, 0x81);
  EXPECT_EQ(m.ExtraByte2, 0xFE);
  EXPECT_EQ(m.ExtraByte3, 7);
  EXPECT_EQ(m.RunLauncherNextTime, 2);
  EXPECT_EQ(m.BestPlayers.HeaderValue, 11);
  EXPECT_EQ(m.BestPlayers.HeaderPadding, (std::array<std::uint8_t, 3>{1, 2, 0xFF}));
  EXPECT_EQ(m.BestPlayers.ListA, (TStringList{"a", "b"}));
  EXPECT_EQ(m.BestPlayers.ListB, (TStringList{"one", "two", "", "last"}));
  EXPECT_EQ(m.ExtraValue1, 0x11223344u);
  EXPECT_EQ(m.ExtraValue2, 0xFFFFFFFFu);
  EXPECT_EQ(m.ExtraValue3, 0x80000001u);
  EXPECT_EQ(std::string(m.ExtraBlock.begin(), m.ExtraBlock.end()), "\x01\x00\xFF" "ABCDEFG"s);
  EXPECT_EQ(m.ExtraText, "te\0xt\xFF"s);
  EXPECT_EQ(m.ExtraValue4, 7u);
  EXPECT_EQ(m.ExtraValue5, 0xDEADBEEFu);
  EXPECT_EQ(m.ExtraByte4, 0x99);
  EXPECT_EQ(m.ExtraList, TStringList{"x"});
}

// A save first removes what killed saves of this file left (temporaries
// nobody holds), and nothing else of the folder's: another file's or
// program's temporaries and names of other shapes stay.
TEST_F(SettingsFile, ASaveRemovesThisFilesDeadTemporariesAndNothingElse) {
  test::WriteBytes(path, NewManagerFile);
  std::vector<std::string> others = {"other.tmp", ".Other.cfg.a1b2c3d4.tmp", "GameCfg.cfg.a1b2c3d4.tmp",
                                     ".GameCfg.cfg.tmp", ".GameCfg.cfg.a1b2c3d4.tmp.bak", ".GameCfg.cfg.a-b.tmp"};
  for (const std::string& name : others)
    test::WriteBytes(folder.File(name), "another's");
  for (const char* dead : {".GameCfg.cfg.k1lled00.tmp", ".GameCfg.cfg.Z9.tmp"})
    test::WriteBytes(folder.File(dead), "a killed save's");
  TCFGManager().SaveToFile(path);
  others.push_back("GameCfg.cfg");
  std::sort(others.begin(), others.end());
  EXPECT_EQ(folder.Names(), others);
  EXPECT_EQ(test::ReadBytes(path), NewManagerFile);
}

struct RoundTripCase {
  const char* name;
  std::string input;
  std::string saved;
};

class RoundTrip : public SettingsFile, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, SavesExactlyTheseBytes) {
  test::WriteBytes(path, GetParam().input);
  TCFGManager m;
  m.LoadFromFile(path);
  m.SaveToFile(path);
  // Where they part, not the whole bytes: some files are megabytes.
  const std::string saved = test::ReadBytes(path);
  const std::string& expected = GetParam().saved;
  const auto parted = std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end());
  EXPECT_TRUE(saved == expected) << saved.size() << " bytes saved, " << expected.size() << " expected; they part at "
                                 << (parted.first - saved.begin());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"GameCfg.cfg"});
}

// Every item before and after the text non-zero, the text as given.
std::string AroundText(const std::string& text) {
  return test::TSettingsBytes{.Width = 0x0101,
                              .Height = 0x0101,
                              .Depth = 1,
                              .Refresh = 1,
                              .Code = 1,
                              .Joystick = 1,
                              .ExtraBytes = std::string(3, '\x01'),
                              .RunLauncher = 1,
                              .ExtraValues = std::string(12, '\x02'),
                              .ExtraBlock = std::string(10, '\x02'),
                              .ExtraText = text,
                              .MoreValues = std::string(8, '\x03'),
                              .ExtraByte = 3}
      .Bytes();
}

const std::string NegativeTextLength = AroundText(U32(0xFFFFFFFE));

// A text larger than any write buffer (96 KiB of every byte value), between
// small fields on both sides: written in its place, after what came before.
std::string LargeText() {
  std::string text(96 << 10, '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(i * 7 + i / 251);
  return text;
}
const std::string LargeTextFile = AroundText(Counted(LargeText()));

// A best-player list longer than the reader's piece (1 MiB) and the other
// list ending at a zero byte past it: every line in its place, in file order.
std::string NumberedLines(std::size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line)
    text += "player " + std::to_string(line) + "\r\n";
  return text;
}
const std::string LongLists = NumberedLines((1 << 20) + (300 << 10));
const std::string LongListsFile = test::TSettingsBytes{.ListA = Counted(LongLists),
                                                       .ListB = Counted(LongLists + '\0' + "dropped\r\n")}
                                      .Bytes();
const std::string LongListsSaved =
    test::TSettingsBytes{.ListA = Counted(LongLists), .ListB = Counted(LongLists)}.Bytes();

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTrip,
    testing::Values(
        RoundTripCase{"ListsLongerThanAPieceOfTheReader", LongListsFile, LongListsSaved},
        RoundTripCase{"SmallestFile", NewManagerFile, NewManagerFile},
        RoundTripCase{"RichFile", RichFile, RichFileSaved},
        RoundTripCase{"BytesAfterTheLastItemAreDropped", RichFile + "trailing", RichFileSaved},
        RoundTripCase{"TextLargerThanAWriteBufferInItsPlace", LargeTextFile, LargeTextFile},
        // The length -2 reads as empty and the next item follows at once.
        RoundTripCase{"NegativeTextLengthSavedAsZero", NegativeTextLength, AroundText(U32(0))}),
    test::CaseName());

// Cutting the rich file anywhere fails the load; the fields read whole before
// the cut have their new values, every other field keeps its old one.
TEST_F(SettingsFile, EveryTruncationFailsAndKeepsWhatWasNotReadWhole) {
  const std::vector<std::string> before = Snapshot(Sentinel());
  TCFGManager rich;
  test::WriteBytes(path, RichFile);
  rich.LoadFromFile(path);
  const std::vector<std::string> after = Snapshot(rich);
  ASSERT_EQ(before.size(), RichPieces.size());

  for (std::size_t length = 0; length < RichFile.size(); ++length) {
    SCOPED_TRACE("file of " + std::to_string(length) + " bytes");
    test::WriteBytes(path, RichFile.substr(0, length));
    TCFGManager m = Sentinel();
    try {
      m.LoadFromFile(path);
      ADD_FAILURE() << "the load succeeded";
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), "Stream read error");
    }
    std::vector<std::string> expected;
    std::size_t end = 0;
    for (std::size_t i = 0; i < RichPieces.size(); ++i) {
      end += RichPieces[i].size();
      expected.push_back(end <= length ? after[i] : before[i]);
    }
    EXPECT_EQ(Snapshot(m), expected);
  }
}

struct DamagedCase {
  const char* name;
  std::string bytes;
};

class DamagedFile : public SettingsFile, public testing::WithParamInterface<DamagedCase> {};

// A length the file cannot hold is refused before any memory is reserved.
TEST_P(DamagedFile, FailsWithoutReservingTheLength) {
  test::WriteBytes(path, GetParam().bytes);
  TCFGManager m;
  test::ResetLargestAllocation();
  EXPECT_THROW(
      {
        try {
          m.LoadFromFile(path);
        } catch (const EReadError& error) {
          EXPECT_STREQ(error.what(), "Stream read error");
          throw;
        }
      },
      EReadError);
  EXPECT_LT(test::LargestAllocation(), 1u << 20);
  EXPECT_TRUE(m.BestPlayers.ListA.Empty());
}

// A new manager's file with the first list's count given: what follows it
// is 43 bytes.
std::string ListCounting(std::uint32_t count) { return test::TSettingsBytes{.ListA = U32(count)}.Bytes(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(DamagedCase{"ListCountPastTheEnd", ListCounting(0x7FFFFFFF)},
                    DamagedCase{"ListCountJustPastTheEnd", ListCounting(44)},
                    DamagedCase{"NegativeListCount", ListCounting(0xFFFFFFFF)},
                    DamagedCase{"TextLengthPastTheEnd",
                                test::TSettingsBytes{.ExtraText = U32(0x7FFFFFFF) + std::string(20, 'x'),
                                                     .MoreValues = "",
                                                     .ExtraList = ""}
                                    .Bytes()}),
    test::CaseName());

// A list whose length claims far more than its text up to the first zero
// byte, in a sparse file: what follows the zero byte is passed over, never
// held in memory, and the fields after the list are read from their place.
TEST_F(SettingsFile, ListTextAfterAZeroByteTakesNoMemory) {
  constexpr std::uint32_t Claimed = 512u << 20;
  const std::string text = "a\nb\0"s;
  const std::string head = Join({RichPieces.begin(), RichPieces.begin() + 12}) + U32(Claimed) + text;
  const std::string tail = Join({RichPieces.begin() + 13, RichPieces.end()});
  {
    std::ofstream out(path, std::ios::binary);
    out << head;
    out.seekp(static_cast<std::streamoff>(head.size() - text.size() + Claimed));
    out << tail;
    ASSERT_TRUE(out.good());
  }
  TCFGManager m = Sentinel();
  test::ResetLargestAllocation();
  m.LoadFromFile(path);
  EXPECT_LT(test::LargestAllocation(), 2u << 20);
  TCFGManager rich;
  test::WriteBytes(path, RichFile);
  rich.LoadFromFile(path);
  EXPECT_EQ(Snapshot(m), Snapshot(rich));
}

struct ListTextCase {
  const char* name;
  std::string text;
  TStringList lines;
};

class ListText : public testing::TestWithParam<ListTextCase> {};

TEST_P(ListText, SplitsIntoLines) {
  TStringList list{"old"};
  list.SetText(GetParam().text);
  EXPECT_EQ(list, GetParam().lines);
  EXPECT_EQ(list.Count(), GetParam().lines.Count());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListText,
    testing::Values(ListTextCase{"Empty", "", {}},
                    ListTextCase{"OneLineNoBreak", "a", {"a"}},
                    ListTextCase{"CrLfEmptyLine", "a\r\n\r\nb", {"a", "", "b"}},
                    ListTextCase{"LoneLf", "a\nb", {"a", "b"}},
                    ListTextCase{"LfLfIsAnEmptyLine", "a\n\nb\n", {"a", "", "b"}},
                    ListTextCase{"LoneCr", "a\rb\r", {"a", "b"}},
                    ListTextCase{"LfThenCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    ListTextCase{"CrCrIsTwoBreaks", "a\r\rb", {"a", "", "b"}},
                    ListTextCase{"ZeroByteEndsText", "a\r\nb\0c\r\n"s, {"a", "b"}},
                    ListTextCase{"ZeroByteFirst", "\0a"s, {}},
                    ListTextCase{"HighBytes", "\xFF\x80\r\n", {"\xFF\x80"}}),
    test::CaseName());

} // namespace
