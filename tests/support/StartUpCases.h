#pragma once
// The start-up cases that the Linux and the Windows end-to-end suites both
// run, each against its own launcher: which command lines and flags start
// the game and which show the dialog, and which settings files the start-up
// read refuses.

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct TCommandLineCase {
  std::string name;
  std::vector<std::string> arguments;
  std::uint8_t flag; // the settings file's "Run launcher next time" byte
  bool startsGame;   // else the options path
};

inline const std::vector<TCommandLineCase> CommandLineCases = {
    {"NoArgumentsFlag0", {}, 0, true},
    {"NoArgumentsFlag1", {}, 1, false},
    {"NoArgumentsFlag2", {}, 2, false},
    {"OptionsFlag0", {"-options"}, 0, false},
    {"OptionsFlag1", {"-options"}, 1, false},
    {"OptionsInCapitalsFlag0", {"-OPTIONS"}, 0, false},
    {"OptionsMixedCaseFlag0", {"-Options"}, 0, false},
    {"OptionsAndMoreFlag0", {"-options", "x"}, 0, true},
    {"OptionsAndMoreFlag2", {"-options", "x"}, 2, false},
    {"OtherArgumentFlag0", {"-fast"}, 0, true},
    {"OtherArgumentFlag1", {"-fast"}, 1, false},
    {"OptionsPrefixFlag0", {"-optionsx"}, 0, true},
};

struct TBadSettingsCase {
  std::string name;
  std::optional<std::string> bytes; // nullopt: no file at all
  std::vector<std::string> arguments;
  std::string className;
  // The report's message line: %s stands for the settings file's path,
  // %r for the system's reason, in its own words on each system.
  std::string message;
};

inline const std::vector<TBadSettingsCase> BadSettingsCases = {
    {"Missing", std::nullopt, {}, "EFOpenError", "Cannot open file \"%s\". %r."},
    {"MissingWithOptions", std::nullopt, {"-options"}, "EFOpenError", "Cannot open file \"%s\". %r."},
    {"Empty", "", {}, "EReadError", "Stream read error."},
    {"ThirteenBytes", NewManagerFile.substr(0, 13), {}, "EReadError", "Stream read error."},
    // A list that counts more items than the file holds.
    {"ListCountPastTheEnd",
     TSettingsBytes{.ListA = U32(0xFF)}.Bytes(),
     {},
     "EReadError",
     "Stream read error."},
};

// message with its %s and %r put in.
inline std::string WithPlaceholders(std::string message, const std::string& path, const std::string& reason) {
  for (const auto& [placeholder, value] : {std::pair{"%s", path}, std::pair{"%r", reason}})
    if (const auto at = message.find(placeholder); at != std::string::npos)
      message.replace(at, 2, value);
  return message;
}

} // namespace test
