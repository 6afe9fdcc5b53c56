#include "config/Exceptions.h"

#include <utility>

#define LAUNCHER_DEFINE_EXCEPTION(Name, Base)                                  \
  __attribute__((noinline)) Name::Name(std::string message)                    \
      : Base(std::move(message), __builtin_return_address(0)) {}

__attribute__((noinline)) Exception::Exception(std::string message)
    : Exception(std::move(message), __builtin_return_address(0)) {}

Exception::Exception(std::string message, const void* raiseAddress)
    : FMessage(std::move(message)), FRaiseAddress(raiseAddress) {}

LAUNCHER_DEFINE_EXCEPTION(EStreamError, Exception)
LAUNCHER_DEFINE_EXCEPTION(EFOpenError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EFCreateError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EReadError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EWriteError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EOutOfMemory, Exception)
LAUNCHER_DEFINE_EXCEPTION(EConvertError, Exception)
