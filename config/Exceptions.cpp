#include "config/Exceptions.h"

#include <utility>

#define LAUNCHER_DEFINE_EXCEPTION(Name, Base)                                  \
  __attribute__((noinline)) Name::Name(std::string message,                    \
                                       platform::TSystemError cause)           \
      : Base(__builtin_return_address(0), std::move(message), std::move(cause)) {}

__attribute__((noinline)) Exception::Exception(std::string message, platform::TSystemError cause)
    : Exception(__builtin_return_address(0), std::move(message), std::move(cause)) {}

Exception::Exception(const void* raiseAddress, std::string message, platform::TSystemError cause)
    : FMessage(std::move(message)), FCause(std::move(cause)), FRaiseAddress(raiseAddress) {}

LAUNCHER_DEFINE_EXCEPTION(EStreamError, Exception)
LAUNCHER_DEFINE_EXCEPTION(EFOpenError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EFCreateError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EReadError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EWriteError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EOutOfMemory, Exception)
LAUNCHER_DEFINE_EXCEPTION(EConvertError, Exception)
