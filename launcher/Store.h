#pragma once
// The online store that sells the game, as configured when building
// (LAUNCHER_STORE_HOST, LAUNCHER_STORE_ID, LAUNCHER_SKU_REFNUM).

#include <string>

// The game's purchase page, which Buy opens:
// "https://<host>/s.asp?s=<store>&Cmd=BUY&SKURefnum=<sku>", the two
// values percent-encoded.
std::string PurchasePageUrl();
