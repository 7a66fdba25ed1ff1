// The maze picture drawn as a QImage: the reference that the tests, the picture fuzzer and the
// benchmarks hold the worksheet's PNG to. It shares only the layout and the colours with the
// PNG encoder (worksheet/maze_picture.h) and draws the walls pixel by pixel, so a shortcut of
// the encoder's that goes wrong shows up as a difference.
#pragma once

#include <QImage>

#include "maze/maze_generator.h"

namespace testing {

// The maze as a picture_pixels square image in two colours (index 0 passage, 1 wall), recording
// 150 dpi. Throws std::invalid_argument as worksheet::layout_of does, std::bad_alloc without
// memory.
QImage maze_image(const maze::maze_grid& maze);

}  // namespace testing
