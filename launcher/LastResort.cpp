/*
 * Turns a caught exception into a TErrorReport, and that report into the texts for an error box
 * and for standard error. DescribeException comes first; the text functions need only its report,
 * not the exception. RunReported chains these steps around a dialog handler, whereas main uses the
 * last-resort texts for what escapes everything else.
 */
#include "launcher/LastResort.h"

#include "config/Exceptions.h"
#include "platform/Library.h"

#include <algorithm>
#include <cstdio>
#include <new>

TErrorReport DescribeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message(), platform::ImageOffset(e.RaiseAddress()), e.Cause(), e.MessageIsTheCauses()};
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base, which would otherwise report it as a plain
    // Exception.
    return {"EOutOfMemory", OutOfMemoryText, 0, {}};
  } catch (const std::exception& e) {
    return {"Exception", e.what(), 0, {}};
  } catch (...) {
    return {"Exception", "Unknown error", 0, {}};
  }
}

std::string LastResortText(const TErrorReport& report, const std::string& moduleName) {
  // Two hex digits per byte and the terminating null; shorter addresses are zero-padded, so 0x1234
  // gives 00001234.
  char address[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(address, sizeof address, "%08llX", static_cast<unsigned long long>(report.Address));
  std::string message = report.Message;
  if (!message.ends_with('.'))
    message += '.';
  return "Exception " + report.ClassName + " in module " + moduleName + " at " + address + ".\n" +
         message + "\n";
}

std::string StandardReportText(const std::string& message) {
  // "Ready?" gains a full stop, "Ready!" does not; the cast keeps bytes above 127 from comparing
  // as negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

std::string ErrorLine(const std::string& text, const TErrorReport& error) {
  if (!error.Cause)
    return text;
  if (error.MessageIsTheCauses)
    return error.Cause.Account();
  return platform::Sentence(text) + " " + error.Cause.Account();
}

std::string LastResortErrorText(const std::string& text, const TErrorReport& report) {
  const platform::TSystemError& cause = report.Cause;
  if (!cause || (report.MessageIsTheCauses && cause.Temporary().empty()))
    return text;
  return text + cause.Account() + "\n";
}

void WriteErrorText(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void WriteErrorLine(const std::string& text) {
  std::string line = platform::Sentence(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  WriteErrorText(line + "\n");
}

void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept {
  try {
    handler();
  } catch (...) {
    // The function is noexcept, so an error escaping from the reporting itself would terminate the
    // program.
    try {
      const TErrorReport error = DescribeException(std::current_exception());
      const std::string text = StandardReportText(error.Message);
      // Also for a player who started the launcher from a terminal, or a log.
      WriteErrorLine(ErrorLine(text, error));
      report(text);
    } catch (...) {
    }
  }
}
