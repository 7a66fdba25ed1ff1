/*
 * Checks that a maze fits the square picture, works out its cell size and margins, and hands out
 * its PNG as bytes.
 */
#include "worksheet/maze_picture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "worksheet/maze_png.h"

namespace worksheet {

picture_layout layout_of(const maze::maze_grid& maze) {
    const bool drawable = maze.width > 0 && maze.height > 0 && maze.width <= picture_pixels &&
                          maze.height <= picture_pixels &&
                          maze.holds_its_cells();
    if (!drawable) {
        throw std::invalid_argument("no se puede dibujar un laberinto de " + std::to_string(maze.width) + "x" +
                                    std::to_string(maze.height) + " celdas");
    }
    // The check above rules out a zero divisor and keeps cells at one pixel or more. A 21 x 21
    // maze gets 1200 / 21 = 57 pixels a cell, 1197 in all, and margins of 3 / 2 = 1.
    const int cell = picture_pixels / std::max(maze.width, maze.height);
    return {cell, (picture_pixels - cell * maze.width) / 2, (picture_pixels - cell * maze.height) / 2};
}

QByteArray render_maze_picture(const maze::maze_grid& maze) {
    thread_local maze_png_encoder encoder;
    const std::span<const std::uint8_t> png = encoder.encode(maze);
    // A copy of a few kilobytes: the caller owns it, and the encoder's buffers stay its own.
    return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

}  // namespace worksheet
