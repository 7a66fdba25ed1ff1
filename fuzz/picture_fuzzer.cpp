// Any grid from 5 x 5 to 51 x 51 cells through the maze's PNG encoder: Qt's reader finds
// exactly the picture that maze_image draws, pixel for pixel, with its palette. The first two
// bytes choose the width and the height, each later bit one cell (1 a wall) in row order, and
// cells past the input are passages. One encoder serves every input, as one serves every page.
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maze/maze_generator.h"
#include "support/maze_image.h"
#include "worksheet/maze_picture.h"
#include "worksheet/maze_png.h"

namespace {

[[noreturn]] void fail(const maze::maze_grid& grid, const char* what) {
    std::fprintf(stderr, "%dx%d: %s\n", grid.width, grid.height, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = maze::min_size + data[0] % (maze::max_size - maze::min_size + 1);
    const int height = maze::min_size + data[1] % (maze::max_size - maze::min_size + 1);
    maze::maze_grid grid(width, height, maze::passage);
    for (int cell = 0; cell < width * height && 2 + static_cast<std::size_t>(cell / 8) < size; ++cell) {
        if ((data[2 + cell / 8] >> (cell % 8)) & 1) grid.set(cell % width, cell / width, maze::wall);
    }

    static worksheet::maze_png_encoder encoder;
    const auto png = encoder.encode(grid);
    const QImage image = QImage::fromData(QByteArrayView(png.data(), static_cast<qsizetype>(png.size())), "PNG");
    const QImage expected = testing::maze_image(grid);
    if (image.isNull()) fail(grid, "Qt cannot read the PNG");
    if (image.size() != expected.size() || image.format() != expected.format()) fail(grid, "size or format differs");
    if (image.colorTable() != expected.colorTable()) fail(grid, "palette differs");
    if (image.dotsPerMeterX() != expected.dotsPerMeterX() || image.dotsPerMeterY() != expected.dotsPerMeterY()) {
        fail(grid, "resolution differs");
    }
    // Format_Mono: the first width / 8 bytes of a scanline hold its pixels, the rest is padding.
    const auto pixel_bytes = static_cast<std::size_t>(expected.width() / 8);
    for (int y = 0; y < expected.height(); ++y) {
        if (std::memcmp(image.constScanLine(y), expected.constScanLine(y), pixel_bytes) != 0) {
            std::fprintf(stderr, "pixel row %d differs\n", y);
            fail(grid, "pixels differ");
        }
    }
    return 0;
}
