#include "worksheet/maze_picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "worksheet/maze_png.h"

namespace worksheet {

picture_layout layout_of(const maze::maze_grid& maze) {
    const bool drawable = maze.width > 0 && maze.height > 0 && maze.width <= picture_pixels &&
                          maze.height <= picture_pixels &&
                          maze.cells.size() == static_cast<std::size_t>(maze.width) * static_cast<std::size_t>(maze.height);
    if (!drawable) {
        throw std::invalid_argument("no se puede dibujar un laberinto de " + std::to_string(maze.width) + "x" +
                                    std::to_string(maze.height) + " celdas");
    }
    const int cell = picture_pixels / std::max(maze.width, maze.height);
    return {cell, (picture_pixels - cell * maze.width) / 2, (picture_pixels - cell * maze.height) / 2};
}

QImage maze_image(const maze::maze_grid& maze) {
    const auto [cell, left, top] = layout_of(maze);
    QImage image(picture_pixels, picture_pixels, QImage::Format_Mono);
    if (image.isNull()) throw std::bad_alloc();
    image.setColorTable({passage_colour, wall_colour});
    image.setDotsPerMeterX(picture_dots_per_metre);
    image.setDotsPerMeterY(picture_dots_per_metre);
    image.fill(0);
    const auto bytes_per_line = static_cast<std::size_t>(image.bytesPerLine());

    // Each row of cells is one scanline repeated `cell` times: build it once, copy it down.
    for (int y = 0; y < maze.height; ++y) {
        uchar* first = image.scanLine(top + y * cell);
        for (int x = 0; x < maze.width; ++x) {
            if (maze.at(x, y) != maze::wall) continue;
            for (int px = left + x * cell; px < left + (x + 1) * cell; ++px) {
                first[px >> 3] |= static_cast<uchar>(0x80 >> (px & 7));  // Format_Mono: most significant bit first
            }
        }
        for (int row = 1; row < cell; ++row) std::memcpy(image.scanLine(top + y * cell + row), first, bytes_per_line);
    }
    return image;
}

QByteArray render_maze_picture(const maze::maze_grid& maze) {
    thread_local maze_png_encoder encoder;
    const std::span<const std::uint8_t> png = encoder.encode(maze);
    // A copy of a few kilobytes: the caller owns it, and the encoder's buffers stay its own.
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

}  // namespace worksheet
