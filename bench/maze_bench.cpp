// Time to generate one maze, from the smallest to the largest size, and what one room's draw of
// its direction order costs with the generator's engine and with std::mt19937_64. After the
// runs, the 51 x 51 figure is printed beside its goal.
//
// The mazes are kept, as a request keeps every maze until its worksheet is written: each lands
// in memory of its own instead of the one its predecessor just gave back. Every `kept` mazes
// the list is emptied and the memory returned to the system off the clock, as at the end of a
// request, so the next ones map fresh pages again.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

#include "maze/maze_generator.h"

namespace {

constexpr std::size_t kept = 10000;
constexpr double goal_microseconds = 20;

void generate_maze(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    maze::random_engine engine(42);
    std::vector<maze::maze_grid> mazes;
    mazes.reserve(kept);
    for (auto _ : state) {
        mazes.push_back(maze::generate_maze(size, size, engine));
        if (mazes.size() == kept) {
            state.PauseTiming();
            mazes.clear();
            malloc_trim(0);
            state.ResumeTiming();
        }
    }
}

template <class Engine>
void draw_an_order(benchmark::State& state) {
    Engine engine(42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(maze::uniform_below(engine, 24));
    }
}

// The console's table, and the 51 x 51 time kept for the line beside its goal.
class goal_reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    goal_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.benchmark_name() == "generate_maze/51") {
                largest_ = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print_goal() const {
        if (largest_ < 0) return;
        std::printf("maze 51x51: %.1f us a maze, kept (goal at most %.0f us): %s\n", largest_, goal_microseconds,
                    largest_ <= goal_microseconds ? "met" : "missed");
    }

private:
    double largest_ = -1;  // microseconds, the unit the benchmark reports in
};

}  // namespace

BENCHMARK(generate_maze)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_an_order<maze::random_engine>);
BENCHMARK(draw_an_order<std::mt19937_64>);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    goal_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_goal();
    benchmark::Shutdown();
    return 0;
}
