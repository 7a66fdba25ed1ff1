// What one page of a worksheet costs once its maze exists: 1,000 pages written end to end by
// save_mazes_to_word into a temporary folder (pictures, document, zip and the file's replace),
// as microseconds a page and the document's bytes a page, at the smallest and largest sizes.
//   build-bench/bench/page_bench [--benchmark_repetitions=5]
// The mazes are drawn once, from a fixed seed, so that every run writes the same document.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "maze/maze_generator.h"
#include "worksheet/desktop_services.h"
#include "worksheet/worksheet_document.h"

namespace {

constexpr int pages = 1000;

void page(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    maze::random_engine engine(42);
    std::vector<maze::maze_grid> mazes;
    mazes.reserve(pages);
    for (int i = 0; i < pages; ++i) mazes.push_back(maze::generate_maze(size, size, engine));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("laberinto.docx"));
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {},
                                      [](const auto&) {}};
    for (auto _ : state) worksheet::save_mazes_to_word(mazes, QStringLiteral("Ayuda al pez a llegar al agua"), quiet, path);
    // A rate of pages / 10^6 a second, inverted: microseconds a page.
    state.counters["us_per_page"] =
        benchmark::Counter(pages / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_page"] = static_cast<double>(QFileInfo(path).size()) / pages;
}

}  // namespace

BENCHMARK(page)->Arg(5)->Arg(51)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
