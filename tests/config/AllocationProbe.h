#pragma once
// Records the largest single allocation made through operator new, so that a
// test can show that a length read from a file reserved no memory.

#include <cstddef>

namespace test {
void ResetLargestAllocation();
std::size_t LargestAllocation();
} // namespace test
