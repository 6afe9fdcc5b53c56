// Load and save of settings files from 1 KiB to 64 MiB of list text.

#include "bench/BenchFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// A launcher meets its file with a cold processor cache. Writing a buffer far
// larger than the caches before each timed run gives every size that start,
// so that a small file is not timed from cache and a large one from memory.
void EvictCaches(benchmark::State& state) {
  static std::vector<char> scratch(64 << 20);
  state.PauseTiming();
  for (std::size_t i = 0; i < scratch.size(); i += 64)
    scratch[i] = static_cast<char>(scratch[i] + 1);
  benchmark::ClobberMemory();
  state.ResumeTiming();
}

std::string BenchFile(const char* kind, std::int64_t bytes) {
  return (std::filesystem::temp_directory_path() /
          ("launcher-bench-" + std::to_string(::getpid()) + "-" + kind + "-" +
           std::to_string(bytes) + ".cfg"))
      .string();
}

void Load(benchmark::State& state) {
  const std::string path = BenchFile("load", state.range(0));
  ManagerWithListText(static_cast<std::size_t>(state.range(0))).SaveToFile(path);
  for (auto _ : state) {
    EvictCaches(state);
    TCFGManager manager;
    manager.LoadFromFile(path);
    benchmark::DoNotOptimize(manager.ExtraList.Count());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  std::remove(path.c_str());
}

void Save(benchmark::State& state) {
  const std::string path = BenchFile("save", state.range(0));
  const TCFGManager manager = ManagerWithListText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    EvictCaches(state);
    manager.SaveToFile(path);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  std::remove(path.c_str());
}

// Sizes 8 times apart, from 1 KiB to 32 MiB, and 64 MiB.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (std::int64_t bytes = 1 << 10; bytes <= 32 << 20; bytes *= 8)
    benchmark->Arg(bytes);
  // A fixed count: the eviction between runs costs more than a small load.
  benchmark->Arg(64 << 20)->Unit(benchmark::kMillisecond)->Iterations(10);
}

BENCHMARK(Load)->Apply(Sizes);
BENCHMARK(Save)->Apply(Sizes);

} // namespace

// glibc maps buffers above a size that moves with use, and maps large ones
// fresh at every iteration; then a size's time says more about page faults
// than about the code. All memory comes from a heap that is kept, so every
// size is measured warm. script/bench compares the cold, whole-process cost
// with dd.
int main(int argc, char** argv) {
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
