#pragma once
// The clock and the middle value that the start-up benchmarks share.

#include <algorithm>
#include <time.h>
#include <vector>

// The monotonic clock, in nanoseconds.
inline long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

template <class T> double Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}
