#pragma once
// The reports of errors: the standard report of an error in one of the
// dialog's handlers, and the last-resort report of one that nothing else
// handled.

#include "platform/Errors.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

struct TErrorReport {
  std::string ClassName;
  std::string Message;
  std::uintptr_t Address = 0; // where it was raised, from the image's start
  platform::TSystemError Cause; // the system's failure behind it, if any
  bool MessageIsTheCauses = false; // the message is Cause.Message(), which says no more
};

TErrorReport DescribeException(const std::exception_ptr& error);

// "Exception <class> in module <module> at <address>." and a line break, then
// the message with a full stop and a line break.
std::string LastResortText(const TErrorReport& report, const std::string& moduleName);

inline constexpr const char* LastResortTitle = "Application Error";

// The standard report's caption.
inline constexpr const char* ApplicationTitle = "Ombrel Launcher";

// The message as the standard report shows it: a full stop is added when its
// last character sorts after ".".
std::string StandardReportText(const std::string& message);

// Standard error's copy of a report of error whose box shows text, one line:
// the text as a sentence and the cause's account after it, or the account
// alone where the message is the cause's own. Boxes show the text alone.
std::string ErrorLine(const std::string& text, const TErrorReport& error);

// Standard error's copy of a last-resort report: its text, and on a line of
// its own the cause's account where that says more than the message.
std::string LastResortErrorText(const std::string& text, const TErrorReport& report);

// Writes text to standard error as one line ending in one full stop, and
// flushes.
void WriteErrorLine(const std::string& text);

// Writes text to standard error as it stands, and flushes: every report on
// standard error goes through here (WriteErrorLine too).
void WriteErrorText(const std::string& text);

// Runs a handler for the toolkit. An error ends the handler; the standard
// report's text goes, as ErrorLine gives it, to standard error,
// and then to report to be shown. Nothing escapes into the toolkit's event
// loop, not even from report itself.
void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept;
