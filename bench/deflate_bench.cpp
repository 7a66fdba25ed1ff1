// The deflate candidates for the maze picture, on the very scanlines a picture holds: ISA-L at
// levels 0 and 1 and zlib with run-length matching, at level 1 and at level 6 (a general image
// writer's choice). The scanlines come filtered two ways: Up on every row, or the first row of
// each row of cells unfiltered and Up on its repeats. Time a picture and bytes a picture decide.
// Beside them, the picture encoder itself over distinct mazes, as a worksheet's pages are.
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "maze/maze_generator.h"
#include "support/maze_image.h"
#include "worksheet/maze_picture.h"
#include "worksheet/maze_png.h"

namespace {

enum class layout { up_everywhere, first_rows_unfiltered };

// The rows of maze_image as PNG sees them: one filter byte, then 150 bytes of pixels.
std::vector<std::uint8_t> filtered_rows(int size, layout how) {
    maze::random_engine engine(42);
    const QImage image = testing::maze_image(maze::generate_maze(size, size, engine));
    const auto width = static_cast<std::size_t>(image.width() / 8);
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> above(width, 0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const bool up = how == layout::up_everywhere || std::memcmp(line, above.data(), width) == 0;
        rows.push_back(up ? 2 : 0);
        for (std::size_t x = 0; x < width; ++x) rows.push_back(up ? static_cast<std::uint8_t>(line[x] - above[x]) : line[x]);
        std::memcpy(above.data(), line, width);
    }
    return rows;
}

void isal(benchmark::State& state) {
    std::vector<std::uint8_t> rows = filtered_rows(static_cast<int>(state.range(0)), layout(state.range(2)));
    std::vector<std::uint8_t> out(rows.size() + 4096);
    auto stream = std::make_unique<isal_zstream>();
    for (auto _ : state) {
        isal_deflate_stateless_init(stream.get());
        stream->level = static_cast<std::uint32_t>(state.range(1));
        stream->gzip_flag = IGZIP_ZLIB;
        stream->end_of_stream = 1;
        stream->next_in = rows.data();
        stream->avail_in = static_cast<std::uint32_t>(rows.size());
        stream->next_out = out.data();
        stream->avail_out = static_cast<std::uint32_t>(out.size());
        if (isal_deflate_stateless(stream.get()) != COMP_OK) throw std::runtime_error("isal_deflate_stateless");
    }
    state.counters["bytes"] = stream->total_out;
}

void zlib(benchmark::State& state) {
    std::vector<std::uint8_t> rows = filtered_rows(static_cast<int>(state.range(0)), layout(state.range(2)));
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(rows.size())));
    z_stream stream{};
    // The stream is made once and reset for each picture, as an encoder would keep it.
    if (deflateInit2(&stream, static_cast<int>(state.range(1)), Z_DEFLATED, 15, 8, static_cast<int>(state.range(3))) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    for (auto _ : state) {
        deflateReset(&stream);
        stream.next_in = rows.data();
        stream.avail_in = static_cast<uInt>(rows.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    }
    state.counters["bytes"] = static_cast<double>(stream.total_out);
    deflateEnd(&stream);
}

// A different maze each picture, so that no picture finds its rows, its branches or its
// checksum warm from the one before.
void encoder(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    maze::random_engine engine(42);
    std::vector<maze::maze_grid> mazes;
    for (int i = 0; i < 64; ++i) mazes.push_back(maze::generate_maze(size, size, engine));
    worksheet::maze_png_encoder encoder;
    std::size_t next = 0, bytes = 0;
    for (auto _ : state) {
        const std::span<const std::uint8_t> png = encoder.encode(mazes[next]);
        next = (next + 1) % mazes.size();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

// Arguments: maze size, level, layout (0 Up everywhere, 1 first rows unfiltered)[, strategy].
BENCHMARK(isal)->ArgNames({"size", "level", "layout"})->ArgsProduct({{5, 21, 51}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(zlib)
    ->ArgNames({"size", "level", "layout", "strategy"})
    ->ArgsProduct({{5, 21, 51}, {1}, {0, 1}, {Z_RLE}})
    ->ArgsProduct({{5, 21, 51}, {1, 6}, {1}, {Z_DEFAULT_STRATEGY}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(encoder)->ArgName("size")->Arg(5)->Arg(21)->Arg(51)->Unit(benchmark::kMicrosecond);
