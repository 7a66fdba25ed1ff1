// Time to generate one maze, from the smallest to the largest size.
#include <benchmark/benchmark.h>

#include "maze/maze_generator.h"

static void generate_maze(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::mt19937_64 engine(42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maze::generate_maze(size, size, engine));
    }
}
BENCHMARK(generate_maze)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);
