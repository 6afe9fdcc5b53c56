#pragma once
// The clock, the middle value and the progress lines that the start-up
// benchmarks share.

#include <algorithm>
#include <cstdio>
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

// Says how far a run of rounds has got, every few seconds, so that a long
// run is seen to be running.
class TProgress {
public:
  explicit TProgress(int rounds) : FRounds(rounds), FLast(NowNanoseconds()) {}
  void Done(int round) {
    const long long now = NowNanoseconds();
    if (now - FLast < IntervalNanoseconds)
      return;
    FLast = now;
    std::printf("  ... %d of %d rounds\n", round, FRounds);
    std::fflush(stdout);
  }

private:
  static constexpr long long IntervalNanoseconds = 3'000'000'000LL;
  int FRounds;
  long long FLast;
};
