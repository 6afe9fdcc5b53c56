#pragma once
// An errno value as the platform layer reports it.

#include "platform/Errors.h"

#include <cstring>
#include <string>

namespace platform {

inline TSystemError PosixError(const char* action, const std::string& subject, int code) {
  return TSystemError(action, subject, std::strerror(code));
}

} // namespace platform
