#pragma once
// How the platform layer reports a failure: the operating system's own text
// for it, formed where the system call failed, with what was being done and
// to what. Every service of this folder returns one; success is the empty one.
//
// On Linux the text is strerror's for the errno value ("No such file or
// directory"); on Windows FormatMessageW's for GetLastError's code ("The
// system cannot find the file specified."), as UTF-8.

#include <string>
#include <utility>

namespace platform {

// What the platform's services fail to do, as their errors word it; the
// reason after it is the system's.
inline constexpr const char* OpenFileAction = "Cannot open file";
inline constexpr const char* CreateFileAction = "Cannot create file";
inline constexpr const char* ReadFileAction = "Cannot read file";
inline constexpr const char* WriteFileAction = "Cannot write file";
inline constexpr const char* OpenFolderAction = "Cannot open folder";
inline constexpr const char* StartAction = "Cannot start";
inline constexpr const char* LoadAction = "Cannot load";

// text as one sentence: its trailing blanks, line breaks and full stops
// removed, then one full stop.
std::string Sentence(std::string text);

class TSystemError {
public:
  // Success.
  TSystemError() = default;
  // A failure: action words what failed ("Cannot open file"), subject names
  // its object, reason is the system's text or the launcher's own.
  TSystemError(std::string action, std::string subject, std::string reason);
  // A failure with no file or program to name, worded "<action>: <reason>"
  // (the action alone when there is no reason).
  TSystemError(std::string action, std::string reason);

  bool Failed() const noexcept { return FFailed; }
  explicit operator bool() const noexcept { return Failed(); }
  // "<action> "<subject>". <reason>", the reason without its trailing blanks,
  // line breaks and full stops: the text a box shows.
  std::string Message() const;
  // The whole account, for standard error: the message with the temporary
  // the step went through, where one was refused, as one sentence.
  std::string Account() const;

  // The temporary beside the subject that the failed step was refused on.
  const std::string& Temporary() const noexcept { return FTemporary; }
  TSystemError& Through(std::string temporary) {
    FTemporary = std::move(temporary);
    return *this;
  }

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
  std::string FReason;
  std::string FTemporary;
  bool FNamesSubject = false;
  bool FFailed = false;
  bool FShown = false;
};

} // namespace platform
