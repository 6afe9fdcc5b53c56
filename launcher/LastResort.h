#pragma once
// The report of an error that nothing else handled.

#include <cstdint>
#include <exception>
#include <string>

struct TErrorReport {
  std::string ClassName;
  std::string Message;
  std::uintptr_t Address = 0; // where it was raised, from the image's start
};

TErrorReport DescribeException(const std::exception_ptr& error);

// "Exception <class> in module <module> at <address>." and a line break, then
// the message with a full stop and a line break.
std::string LastResortText(const TErrorReport& report, const std::string& moduleName);

inline constexpr const char* LastResortTitle = "Application Error";
