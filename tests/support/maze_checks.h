// The properties every generated maze has, as one check that names the first one broken.
// Shared by the maze tests and the maze fuzzer; the standard library only.
#pragma once

#include <optional>
#include <string>

#include "maze/maze_generator.h"

namespace testing {

// What is wrong with `grid` as the result of generate_maze(width, height), or std::nullopt:
// its dimensions, rooms open, pillars closed, the border closed but for the entrance and the
// exit, exactly 2R + 1 passage cells, and passages that form one tree joining entrance and exit.
std::optional<std::string> maze_defect(const maze::maze_grid& grid, int width, int height);

}  // namespace testing
