// The integer conversion that reads the dialog's lists.

#include "config/Exceptions.h"
#include "launcher/Conversions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StrToInt, ReadsDecimalIntegers) {
  EXPECT_EQ(StrToInt("32"), 32);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("+85"), 85);
  // 300 does not fit a byte, so this shows the result is not narrowed to one.
  EXPECT_EQ(StrToInt("300"), 300);
}

// Surrounding blanks, a lone sign and a value beyond 32 bits are refused alike, and the message
// quotes the input unchanged: "" gives two adjacent quotes.
TEST(StrToInt, RefusesWhatIsNoInteger) {
  for (const std::string text : {"", " 1", "1 ", "x", "1.5", "-", "99999999999"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
  }
}

} // namespace
