// Random perfect mazes on a grid of wall and passage cells (maze_grid.h).
//
// Cells whose column and row are both odd are rooms; generate_maze opens every room and
// exactly the connectors of a spanning tree between them, so any two rooms are joined by
// exactly one path, then opens an entrance above the top-left room and an exit below the
// bottom-right room. The library uses the standard library only and reports no failures of its
// own beyond std::bad_alloc.
#pragma once

#include "maze/maze_grid.h"
#include "maze/random_engine.h"

namespace maze {

inline constexpr int min_size = 5;
inline constexpr int max_size = 51;

// An even size rounded up to the next odd one; odd sizes are returned unchanged (50 -> 51).
constexpr int normalised_size(int size) { return size % 2 == 0 ? size + 1 : size; }

// A new random maze of normalised_size(width) columns and normalised_size(height) rows, drawn
// from `engine`: the start room's column, then its row, each uniformly among the rooms; then,
// at every room the carving enters, one uniform draw among the 24 orders of its directions
// (all draws by uniform_below). The caller keeps both sizes within min_size..max_size.
// Example: generate_maze(6, 8, engine) is 7 cells wide and 9 high.
maze_grid generate_maze(int width, int height, random_engine& engine);

// As above, drawn from the run's engine (see run_engine).
maze_grid generate_maze(int width, int height);

// The run's single engine: seeded once, unpredictably, from std::random_device through
// std::seed_seq on first use, and shared by every maze of the run. Not safe to use from several
// threads at once.
random_engine& run_engine();

}  // namespace maze
