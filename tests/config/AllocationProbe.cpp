/*
 * Replaces the program's global operator new and delete with versions over malloc and free that
 * remember the largest size requested since the last reset.
 */
#include "tests/config/AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t largest = 0;
}

void test::ResetLargestAllocation() { largest = 0; }
std::size_t test::LargestAllocation() { return largest; }

void* operator new(std::size_t size) {
  // Noted before malloc runs, so a huge request counts even when it fails.
  if (size > largest)
    largest = size;
  // malloc(0) may return null, which would be taken for exhaustion.
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
