#pragma once
// The program's own errors: exceptions that carry a message text. Each class
// knows its own name (for the last-resort report) and the code address that
// raised it. The settings file's streams raise most of them.

#include "platform/Errors.h"

#include <exception>
#include <string>
#include <utility>

// Where an exception was raised: the return address inside the function
// that built it.
struct TRaisedAt {
  const void* Address;
};

class Exception : public std::exception {
public:
  // cause is the system's failure behind message, as the platform reported
  // it (what was being done, to which file, and the system's reason): the
  // reports' standard-error copies give its account, which their boxes
  // leave out. None when the message says all there is.
  explicit Exception(std::string message, platform::TSystemError cause = {});
  // An error whose message is its cause's own (cause.Message()).
  explicit Exception(platform::TSystemError cause);

  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::string& Message() const noexcept { return FMessage; }
  const platform::TSystemError& Cause() const noexcept { return FCause; }
  // Whether the message is the cause's own, which then says nothing more.
  bool MessageIsTheCauses() const noexcept { return FMessageIsTheCauses; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The return address inside the function that raised this exception.
  const void* RaiseAddress() const noexcept { return FRaiseAddress; }

protected:
  Exception(TRaisedAt raised, std::string message, platform::TSystemError cause);
  Exception(TRaisedAt raised, platform::TSystemError cause);

private:
  std::string FMessage;
  platform::TSystemError FCause;
  bool FMessageIsTheCauses = false;
  const void* FRaiseAddress;
};

// Each constructor is out of line and records its own return address, which
// lies in the function that built the exception, however deep the hierarchy.
#define LAUNCHER_DECLARE_EXCEPTION(Name, Base)                                 \
  class Name : public Base {                                                   \
  public:                                                                      \
    explicit Name(std::string message, platform::TSystemError cause = {});     \
    explicit Name(platform::TSystemError cause);                               \
    const char* ClassName() const noexcept override { return #Name; }          \
                                                                               \
  protected:                                                                   \
    Name(TRaisedAt raised, std::string message, platform::TSystemError cause)  \
        : Base(raised, std::move(message), std::move(cause)) {}                \
    Name(TRaisedAt raised, platform::TSystemError cause)                       \
        : Base(raised, std::move(cause)) {}                                    \
  };

LAUNCHER_DECLARE_EXCEPTION(EStreamError, Exception)
LAUNCHER_DECLARE_EXCEPTION(EFOpenError, EStreamError)
LAUNCHER_DECLARE_EXCEPTION(EFCreateError, EStreamError)
LAUNCHER_DECLARE_EXCEPTION(EReadError, EStreamError)
LAUNCHER_DECLARE_EXCEPTION(EWriteError, EStreamError)
LAUNCHER_DECLARE_EXCEPTION(EOutOfMemory, Exception)
LAUNCHER_DECLARE_EXCEPTION(EConvertError, Exception)

// The messages that more than one place raises.
inline constexpr const char* StreamReadErrorText = "Stream read error";
inline constexpr const char* StreamWriteErrorText = "Stream write error";
inline constexpr const char* OutOfMemoryText = "Out of memory";
