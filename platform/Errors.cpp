/*
 * Keeps a failure's parts as given and joins them only when asked.
 */
#include "platform/Errors.h"

#include <cstring>
#include <utility>

namespace platform {

TSystemError::TSystemError(std::string action, std::string subject, std::string reason)
    : FAction(std::move(action)), FSubject(std::move(subject)), FReason(std::move(reason)), FFailed(true) {}

std::string TSystemError::Message() const {
  std::string text = FReason;
  // back() needs a non-empty text, and a reason of only "..." is trimmed away entirely.
  while (!text.empty() && std::strchr(" \t\r\n.", text.back()) != nullptr)
    text.pop_back();
  return FAction + " \"" + FSubject + "\". " + text;
}

} // namespace platform
