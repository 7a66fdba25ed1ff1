// Time to draw one maze picture, over distinct mazes, and to produce a whole worksheet end to
// end: generation, pictures, document and save, per page. The document's size per page is a counter.
//
// reference_picture is the picture as a general image writer encodes it (maze_image through
// QImageWriter, zlib over every row); render_maze_picture is the PNG encoded from the maze.
// After the runs, the speed-up of one over the other is printed for each size.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "maze/maze_generator.h"
#include "support/maze_image.h"
#include "worksheet/desktop_services.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

namespace {

QByteArray reference_png(const maze::maze_grid& maze) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(testing::maze_image(maze))) throw std::runtime_error(writer.errorString().toStdString());
    return png;
}

// A worksheet's pages show distinct mazes, each drawn once; drawing one maze over and over
// would let the branch predictors and the caches learn it and flatter the figure.
constexpr std::size_t distinct_mazes = 1000;

template <QByteArray (*encode)(const maze::maze_grid&)>
void picture(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    maze::random_engine engine(42);
    std::vector<maze::maze_grid> mazes;
    for (std::size_t i = 0; i < distinct_mazes; ++i) mazes.push_back(maze::generate_maze(size, size, engine));
    std::size_t next = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray png = encode(mazes[next]);
        next = (next + 1) % mazes.size();
        bytes += png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void reference_picture(benchmark::State& state) { picture<reference_png>(state); }
void render_maze_picture(benchmark::State& state) { picture<worksheet::render_maze_picture>(state); }

void worksheet_end_to_end(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("laberinto.docx"));
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {}, [](const auto&) {}};
    for (auto _ : state) {
        std::vector<maze::maze_grid> mazes;
        mazes.reserve(static_cast<std::size_t>(pages));
        for (int i = 0; i < pages; ++i) mazes.push_back(maze::generate_maze(51, 51));
        worksheet::save_mazes_to_word(mazes, QStringLiteral("Ayuda al pez a llegar al agua"), quiet, path);
    }
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_page"] = static_cast<double>(QFileInfo(path).size()) / pages;
}

// The console's table, and the picture times kept by name for the speed-ups.
class speed_up_reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    speed_up_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print_speed_ups() const {
        for (const char* size : {"5", "21", "51"}) {
            const auto reference = times_.find(std::string("reference_picture/") + size);
            const auto ours = times_.find(std::string("render_maze_picture/") + size);
            if (reference == times_.end() || ours == times_.end()) continue;
            std::printf("picture %sx%s: %.1fx faster than the reference writer\n", size, size, reference->second / ours->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(reference_picture)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(render_maze_picture)->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(worksheet_end_to_end)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    benchmark::Initialize(&argc, argv);
    speed_up_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_speed_ups();
    benchmark::Shutdown();
    return 0;
}
