#pragma once
// The reports of errors: the standard report of an error in one of the
// dialog's handlers, and the last-resort report of one that nothing else
// handled.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

struct TErrorReport {
  std::string ClassName;
  std::string Message;
  std::uintptr_t Address = 0; // where it was raised, from the image's start
  std::string Detail;         // the system's account, for standard error only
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

// A report's text as standard error gets it: the error's detail follows as a
// sentence of its own, on a line of its own after a text that ends a line.
// Boxes show the text alone.
std::string WithDetail(const std::string& text, const TErrorReport& report);

// Runs a handler for the toolkit. An error ends the handler; the standard
// report's text goes, on one line and with the detail, to standard error,
// and then to report to be shown. Nothing escapes into the toolkit's event
// loop, not even from report itself.
void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept;
