/*
 * Draws a maze into a one-bit image, at the cell size and margins that the worksheet's layout
 * gives. The image starts as all passage and only walls are drawn, a row of cells at a time.
 */
#include "maze_image.h"

#include <cstring>
#include <new>

#include "worksheet/maze_picture.h"

namespace testing {
namespace {

QRgb qt_colour(const worksheet::rgb_colour& colour) { return qRgb(colour[0], colour[1], colour[2]); }

}  // namespace

QImage maze_image(const maze::maze_grid& maze) {
    using worksheet::picture_pixels;
    const auto [cell, left, top] = worksheet::layout_of(maze);
    QImage image(picture_pixels, picture_pixels, QImage::Format_Mono);
    if (image.isNull()) throw std::bad_alloc();
    image.setColorTable({qt_colour(worksheet::passage_colour), qt_colour(worksheet::wall_colour)});
    image.setDotsPerMeterX(worksheet::picture_dots_per_metre);
    image.setDotsPerMeterY(worksheet::picture_dots_per_metre);
    // Sets every pixel to index 0, the passage colour, margins included; the loop below only ever
    // sets bits.
    image.fill(0);
    const auto bytes_per_line = static_cast<std::size_t>(image.bytesPerLine());

    // Each row of cells is one scanline repeated `cell` times: build it once, copy it down.
    for (int y = 0; y < maze.height; ++y) {
        uchar* first = image.scanLine(top + y * cell);
        for (int x = 0; x < maze.width; ++x) {
            if (maze.at(x, y) != maze::wall) continue;
            for (int px = left + x * cell; px < left + (x + 1) * cell; ++px) {
                // The byte is px / 8 and the bit px % 8 from the left: px = 10 sets 0x20 in byte
                // 1.
                first[px >> 3] |= static_cast<uchar>(0x80 >> (px & 7));  // Format_Mono: most significant bit first
            }
        }
        for (int row = 1; row < cell; ++row) std::memcpy(image.scanLine(top + y * cell + row), first, bytes_per_line);
    }
    return image;
}

}  // namespace testing
