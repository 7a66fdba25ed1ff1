// Time to draw one maze picture, and to produce a whole worksheet end to end: generation,
// pictures, document and save, per page. The document's size per page is a counter.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "maze/maze_generator.h"
#include "worksheet/desktop_services.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

static void render_maze_picture(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::mt19937_64 engine(42);
    const maze::maze_grid grid = maze::generate_maze(size, size, engine);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray png = worksheet::render_maze_picture(grid);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(render_maze_picture)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);

static void worksheet_end_to_end(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("laberinto.docx"));
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&) {}, [](const auto&) {}};
    for (auto _ : state) {
        std::vector<maze::maze_grid> mazes;
        mazes.reserve(static_cast<std::size_t>(pages));
        for (int i = 0; i < pages; ++i) mazes.push_back(maze::generate_maze(51, 51));
        worksheet::save_mazes_to_word(mazes, QStringLiteral("Ayuda al pez a llegar al agua"), quiet, path);
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_page"] = static_cast<double>(QFileInfo(path).size()) / pages;
}
BENCHMARK(worksheet_end_to_end)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
