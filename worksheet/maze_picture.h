// A maze drawn as a picture for the worksheet page.
//
// The drawing area is 8 x 8 inches at 150 dpi, 1200 x 1200 pixels. Cells are square, the
// largest whole number of pixels that lets the maze fit, and the maze is centred in the square;
// walls are silver (192, 192, 192) and everything else white, with no blending, so the picture
// is a 1-bit PNG with a two-colour palette.
#pragma once

#include <QByteArray>
#include <QImage>

#include "maze/maze_generator.h"

namespace worksheet {

inline constexpr int picture_dpi = 150;
inline constexpr int picture_pixels = 8 * picture_dpi;
inline constexpr QRgb wall_colour = 0xFFC0C0C0;     // "Silver"
inline constexpr QRgb passage_colour = 0xFFFFFFFF;  // white

// The maze as a picture_pixels square image in two colours (index 0 passage, 1 wall).
// Throws std::invalid_argument for a grid that has no cells or is inconsistent.
QImage maze_image(const maze::maze_grid& maze);

// maze_image encoded as PNG bytes recording 150 dpi. Throws std::runtime_error if the encoder
// fails (it has nowhere to fail but memory).
QByteArray render_maze_picture(const maze::maze_grid& maze);

}  // namespace worksheet
