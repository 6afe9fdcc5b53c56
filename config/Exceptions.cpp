/*
 * Builds the exceptions so that each one keeps the address of the code that raised it. A public
 * constructor takes its own return address and hands it in a TRaisedAt through the protected
 * constructors up to Exception, which stores it.
 */
#include "config/Exceptions.h"

#include <utility>

// noinline keeps each constructor a real call; inlined, it would yield the return address of the
// function around it.
#define LAUNCHER_DEFINE_EXCEPTION(Name, Base)                                  \
  __attribute__((noinline)) Name::Name(std::string message,                    \
                                       platform::TSystemError cause)           \
      : Base(TRaisedAt{__builtin_return_address(0)}, std::move(message), std::move(cause)) {} \
  __attribute__((noinline)) Name::Name(platform::TSystemError cause)           \
      : Base(TRaisedAt{__builtin_return_address(0)}, std::move(cause)) {}

__attribute__((noinline)) Exception::Exception(std::string message, platform::TSystemError cause)
    : Exception(TRaisedAt{__builtin_return_address(0)}, std::move(message), std::move(cause)) {}

__attribute__((noinline)) Exception::Exception(platform::TSystemError cause)
    : Exception(TRaisedAt{__builtin_return_address(0)}, std::move(cause)) {}

Exception::Exception(TRaisedAt raised, std::string message, platform::TSystemError cause)
    : FMessage(std::move(message)), FCause(std::move(cause)), FRaiseAddress(raised.Address) {}

// FMessage is declared before FCause and so initialised first: the text is copied out before cause
// is moved from.
Exception::Exception(TRaisedAt raised, platform::TSystemError cause)
    : FMessage(cause.Message()), FCause(std::move(cause)), FMessageIsTheCauses(true),
      FRaiseAddress(raised.Address) {}

LAUNCHER_DEFINE_EXCEPTION(EStreamError, Exception)
LAUNCHER_DEFINE_EXCEPTION(EFOpenError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EFCreateError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EReadError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EWriteError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EOutOfMemory, Exception)
LAUNCHER_DEFINE_EXCEPTION(EConvertError, Exception)
