// The reports of errors: the standard report's text, and what a handler's
// error becomes.

#include "config/Exceptions.h"
#include "launcher/LastResort.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

platform::TSystemError DiskFull() {
  return {platform::WriteFileAction, "/p/GameCfg.cfg", "No space left on device"};
}
platform::TSystemError Held() {
  return {platform::OpenFileAction, "C:\\p\\GameCfg.cfg", "The file is in use.\r\n"};
}
platform::TSystemError HeldTemporary() {
  return platform::TSystemError(platform::CreateFileAction, "/p/GameCfg.cfg", "Permission denied")
      .Through("/p/.GameCfg.cfg.ab12cd34.tmp");
}

TEST(StandardReportText, AddsAFullStopAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(StandardReportText("Stream read error"), "Stream read error.");
  EXPECT_EQ(StandardReportText("'' is not a valid integer value"), "'' is not a valid integer value.");
  EXPECT_EQ(StandardReportText("Done."), "Done.");
  EXPECT_EQ(StandardReportText("(see above)"), "(see above)");
  EXPECT_EQ(StandardReportText("Value: '"), "Value: '");
  EXPECT_EQ(StandardReportText(""), "");
}

// Whatever a handler throws becomes a report; nothing reaches the toolkit
// (RunReported is noexcept: an escape would end this test program). The box
// shows the report's text; standard error gets it on one line, with the
// system's account of the failure where there is one.
TEST(RunReported, EveryErrorBecomesTheStandardReport) {
  struct Row {
    std::function<void()> raise;
    std::string report;
    std::string line;
  };
  const std::vector<Row> rows = {
      {[] { throw EReadError("Stream read error"); }, "Stream read error.", "Stream read error.\n"},
      {[] { throw EWriteError("Stream write error", DiskFull()); }, "Stream write error.",
       "Stream write error. Cannot write file \"/p/GameCfg.cfg\". No space left on device.\n"},
      // The system's text with its own full stop and line break, as Windows words it.
      {[] { throw EFOpenError(Held()); }, Held().Message() + ".",
       "Cannot open file \"C:\\p\\GameCfg.cfg\". The file is in use.\n"},
      // The box names the settings file; standard error also the temporary refused.
      {[] { throw EFCreateError(HeldTemporary()); }, HeldTemporary().Message() + ".",
       "Cannot create file \"/p/GameCfg.cfg\" through its temporary \"/p/.GameCfg.cfg.ab12cd34.tmp\". "
       "Permission denied.\n"},
      {[] { throw EConvertError("two\nlines"); }, "two\nlines.", "two lines.\n"},
      {[] { throw std::bad_alloc(); }, "Out of memory.", "Out of memory.\n"},
      {[] { throw std::runtime_error("Done."); }, "Done.", "Done.\n"},
      {[] { throw 42; }, "Unknown error.", "Unknown error.\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> reports;
    testing::internal::CaptureStderr();
    RunReported(row.raise, [&](const std::string& text) { reports.push_back(text); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.line);
    EXPECT_EQ(reports, std::vector<std::string>{row.report});
  }
}

// The last-resort report names the error's class: the settings file's own,
// EOutOfMemory when memory ran out, Exception for anything else.
TEST(DescribeException, NamesTheErrorsClass) {
  struct Row {
    std::function<void()> raise;
    std::string className, message;
  };
  const std::vector<Row> rows = {
      {[] { throw EReadError("Stream read error"); }, "EReadError", "Stream read error"},
      {[] { throw std::bad_alloc(); }, "EOutOfMemory", "Out of memory"},
      {[] { throw std::runtime_error("Done."); }, "Exception", "Done."},
  };
  for (const Row& row : rows) {
    std::exception_ptr error;
    try {
      row.raise();
    } catch (...) {
      error = std::current_exception();
    }
    const TErrorReport report = DescribeException(error);
    EXPECT_EQ(report.ClassName, row.className);
    EXPECT_EQ(report.Message, row.message);
  }
}

// The last-resort report keeps its text on standard error, and adds the
// system's account on a line of its own where it says more.
TEST(LastResortErrorText, AddsTheAccountWhereItSaysMore) {
  const std::string text = "Exception EWriteError in module Launcher at 00001234.\nStream write error.\n";
  EXPECT_EQ(LastResortErrorText(text, {"EWriteError", "Stream write error", 0, DiskFull()}),
            text + "Cannot write file \"/p/GameCfg.cfg\". No space left on device.\n");
  EXPECT_EQ(LastResortErrorText(text, {"EFOpenError", Held().Message(), 0, Held(), true}), text);
  EXPECT_EQ(LastResortErrorText(text, {"EReadError", "Stream read error", 0, {}}), text);
}

} // namespace
