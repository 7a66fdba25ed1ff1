// A maze drawn as a picture for the worksheet page.
//
// The drawing area is 8 x 8 inches at 150 dpi, 1200 x 1200 pixels. Cells are square, the
// largest whole number of pixels that lets the maze fit, and the maze is centred in the square;
// walls are silver (192, 192, 192) and everything else white, with no blending, so the picture
// is a 1-bit PNG with a two-colour palette. render_maze_picture writes that PNG straight from
// the maze (see maze_png.h).
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

#include "maze/maze_generator.h"

namespace worksheet {

inline constexpr int picture_dpi = 150;
inline constexpr int picture_pixels = 8 * picture_dpi;
inline constexpr int picture_dots_per_metre = 5906;  // 150 dpi, rounded as PNG's pHYs keeps it
using rgb_colour = std::array<std::uint8_t, 3>;             // red, green, blue
inline constexpr rgb_colour wall_colour{192, 192, 192};     // "Silver"
inline constexpr rgb_colour passage_colour{255, 255, 255};  // white

// Where a maze sits in the picture: cells of `cell` pixels, the top-left one at (left, top).
struct picture_layout {
    int cell = 0;
    int left = 0;
    int top = 0;
};

// The layout of `maze`: cell = 1200 / max(width, height), left = (1200 - cell * width) / 2, top
// likewise. Throws std::invalid_argument for a grid that has no cells, is wider or higher than
// the picture, or does not hold its width x height cells.
picture_layout layout_of(const maze::maze_grid& maze);

// The maze's picture as PNG: picture_pixels square, two colours (index 0 passage, 1 wall), 150
// dpi, encoded by one encoder per thread that keeps its buffers from picture to picture.
// Throws std::invalid_argument as layout_of does, std::bad_alloc without memory and
// std::runtime_error if the deflate library fails.
QByteArray render_maze_picture(const maze::maze_grid& maze);

}  // namespace worksheet
