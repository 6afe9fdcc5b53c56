#pragma once
// How the platform layer reports a failure: the operating system's own code
// and text, formed where the system call failed, with what was being done and
// to what. Every service of this folder returns one; success is the empty one.
//
// On Linux the code is an errno value and the text strerror's ("No such file
// or directory"); on Windows the code is GetLastError's and the text
// FormatMessageW's ("The system cannot find the file specified."), as UTF-8.

#include <string>

namespace platform {

class TSystemError {
public:
  // Success.
  TSystemError() = default;
  // action words what failed ("Cannot open file"), subject names its object.
  TSystemError(std::string action, std::string subject, long code, std::string text);

  bool Failed() const noexcept { return FCode != 0; }
  explicit operator bool() const noexcept { return Failed(); }
  long Code() const noexcept { return FCode; }
  // The system's text exactly as it gave it.
  const std::string& Text() const noexcept { return FText; }
  // "<action> "<subject>". <text>", the text without its trailing blanks,
  // line breaks and full stops.
  std::string Message() const;

  // Whether the system has told the user of this failure itself, as the
  // Windows shell does with a box of its own when it cannot start a program.
  bool Shown() const noexcept { return FShown; }
  TSystemError& MarkShown() noexcept {
    FShown = true;
    return *this;
  }

private:
  std::string FAction;
  std::string FSubject;
  long FCode = 0;
  std::string FText;
  bool FShown = false;
};

} // namespace platform
