#include "launcher/LastResort.h"

#include "config/Exceptions.h"
#include "platform/Library.h"

#include <cstdio>
#include <new>

TErrorReport DescribeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return {e.ClassName(), e.Message(), platform::ImageOffset(e.RaiseAddress())};
  } catch (const std::bad_alloc&) {
    return {"EOutOfMemory", OutOfMemoryText, 0};
  } catch (const std::exception& e) {
    return {"Exception", e.what(), 0};
  } catch (...) {
    return {"Exception", "Unknown error", 0};
  }
}

std::string LastResortText(const TErrorReport& report, const std::string& moduleName) {
  char address[2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(address, sizeof address, "%08llX", static_cast<unsigned long long>(report.Address));
  std::string message = report.Message;
  if (!message.ends_with('.'))
    message += '.';
  return "Exception " + report.ClassName + " in module " + moduleName + " at " + address + ".\n" +
         message + "\n";
}

std::string StandardReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}

void RunReported(const std::function<void()>& handler,
                 const std::function<void(const std::string& text)>& report) noexcept {
  try {
    handler();
  } catch (...) {
    try {
      report(StandardReportText(DescribeException(std::current_exception()).Message));
    } catch (...) {
    }
  }
}
