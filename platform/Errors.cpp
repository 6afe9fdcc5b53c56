#include "platform/Errors.h"

#include <cstring>
#include <utility>

namespace platform {

TSystemError::TSystemError(std::string action, std::string subject, long code, std::string text)
    : FAction(std::move(action)), FSubject(std::move(subject)), FCode(code), FText(std::move(text)) {}

std::string TSystemError::Message() const {
  std::string text = FText;
  while (!text.empty() && std::strchr(" \t\r\n.", text.back()) != nullptr)
    text.pop_back();
  return FAction + " \"" + FSubject + "\". " + text;
}

} // namespace platform
