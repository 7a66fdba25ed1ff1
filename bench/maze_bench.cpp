// Time to generate one maze, from the smallest to the largest size, and what one room's draw of
// its direction order costs with the generator's engine and with std::mt19937_64.
#include <benchmark/benchmark.h>

#include <random>

#include "maze/maze_generator.h"

static void generate_maze(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    maze::random_engine engine(42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maze::generate_maze(size, size, engine));
    }
}
BENCHMARK(generate_maze)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);

template <class Engine>
static void draw_an_order(benchmark::State& state) {
    Engine engine(42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maze::uniform_below(engine, 24));
    }
}
BENCHMARK(draw_an_order<maze::random_engine>);
BENCHMARK(draw_an_order<std::mt19937_64>);
