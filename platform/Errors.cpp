/*
 * Words a failure from its stored parts: the constructor used sets FNamesSubject, on which Message
 * and Account both branch to quote a subject or to join action and reason with a colon.
 */
#include "platform/Errors.h"

#include <cstring>
#include <utility>

namespace platform {

TSystemError::TSystemError(std::string action, std::string subject, std::string reason)
    : FAction(std::move(action)), FSubject(std::move(subject)), FReason(std::move(reason)), FNamesSubject(true),
      FFailed(true) {}

TSystemError::TSystemError(std::string action, std::string reason)
    : FAction(std::move(action)), FReason(std::move(reason)), FFailed(true) {}

namespace {

std::string Trimmed(std::string text) {
  // strchr also finds the null that ends its list, so trailing null characters are removed too.
  while (!text.empty() && std::strchr(" \t\r\n.", text.back()) != nullptr)
    text.pop_back();
  return text;
}

} // namespace

std::string Sentence(std::string text) { return Trimmed(std::move(text)) + '.'; }

std::string TSystemError::Message() const {
  if (!FNamesSubject)
    return FReason.empty() ? FAction : FAction + ": " + Trimmed(FReason);
  return FAction + " \"" + FSubject + "\". " + Trimmed(FReason);
}

std::string TSystemError::Account() const {
  if (!FNamesSubject)
    return Sentence(Message());
  std::string text = FAction + " \"" + FSubject + "\"";
  if (!FTemporary.empty())
    text += " through its temporary \"" + FTemporary + "\"";
  // With an empty reason the text ends in ". ", which Sentence cuts back to a single full stop.
  return Sentence(text + ". " + FReason);
}

} // namespace platform
