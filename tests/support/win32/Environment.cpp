#include "tests/support/TestSupport.h"

#include <stdlib.h>

// An empty value removes the variable: Windows holds no empty ones.
void test::SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}
