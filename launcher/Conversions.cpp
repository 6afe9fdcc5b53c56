/*
 * Parses the whole text as a decimal int: from_chars takes no leading plus, so one is stepped over
 * first, and leftover characters, as in "75 Hz", or an out-of-range value raise EConvertError.
 */
#include "launcher/Conversions.h"

#include "config/Exceptions.h"

#include <charconv>

int StrToInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+')
    ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}
