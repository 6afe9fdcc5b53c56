/*
 * Builds the purchase page's address from the build's settings, encoding the two query values byte
 * by byte; the host goes in as it is.
 */
#include "launcher/Store.h"

#include <string_view>

namespace {

// Query values are percent-encoded but for the characters that never need it.
std::string PercentEncode(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Unsigned, so that bytes above 0x7F index Hex correctly after the shift. A space, 0x20, gives
    // the digits at 2 and 0: "%20".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 0xF];
    }
  }
  return encoded;
}

} // namespace

std::string PurchasePageUrl() {
  return std::string("https://") + LAUNCHER_STORE_HOST + "/s.asp?s=" +
         PercentEncode(LAUNCHER_STORE_ID) + "&Cmd=BUY&SKURefnum=" +
         PercentEncode(LAUNCHER_SKU_REFNUM);
}
