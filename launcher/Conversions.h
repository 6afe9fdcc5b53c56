#pragma once
// Reading numbers from the texts the dialog's lists show.

#include <string>

// The integer value of text: an optional sign and decimal digits, else
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);
