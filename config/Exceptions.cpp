/*
 * Builds the exceptions so that each holds the address it was raised from. A public constructor
 * takes its own return address, and the protected ones pass it up to the root unchanged.
 */
#include "config/Exceptions.h"

#include <utility>

// Inlined, the constructor would have no return address of its own and would record that of an
// outer function.
#define LAUNCHER_DEFINE_EXCEPTION(Name, Base)                                  \
  __attribute__((noinline)) Name::Name(std::string message, std::string detail) \
      : Base(__builtin_return_address(0), std::move(message), std::move(detail)) {}

__attribute__((noinline)) Exception::Exception(std::string message, std::string detail)
    : Exception(__builtin_return_address(0), std::move(message), std::move(detail)) {}

Exception::Exception(const void* raiseAddress, std::string message, std::string detail)
    : FMessage(std::move(message)), FDetail(std::move(detail)), FRaiseAddress(raiseAddress) {}

LAUNCHER_DEFINE_EXCEPTION(EStreamError, Exception)
LAUNCHER_DEFINE_EXCEPTION(EFOpenError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EFCreateError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EReadError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EWriteError, EStreamError)
LAUNCHER_DEFINE_EXCEPTION(EOutOfMemory, Exception)
LAUNCHER_DEFINE_EXCEPTION(EConvertError, Exception)
