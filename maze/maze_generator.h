// Random perfect mazes on a grid of wall and passage cells.
//
// A maze_grid is `height` rows of `width` cells, row-major, one byte a cell: 1 is a wall and
// 0 a passage. Cells whose column and row are both odd are rooms; generate_maze opens every
// room and exactly the connectors of a spanning tree between them, so any two rooms are joined
// by exactly one path, then opens an entrance above the top-left room and an exit below the
// bottom-right room. The library uses the standard library only and reports no failures of
// its own beyond std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "maze/random_engine.h"

namespace maze {

inline constexpr int wall = 1;
inline constexpr int passage = 0;
inline constexpr int min_size = 5;
inline constexpr int max_size = 51;

// A rectangle of wall and passage cells; copied and moved as a plain value.
struct maze_grid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cells;  // row-major: cells[y * width + x]

    maze_grid() = default;
    maze_grid(int width, int height, std::uint8_t fill)
        : width(width), height(height), cells(static_cast<std::size_t>(width) * height, fill) {}

    // The cell at column `x` and row `y` (row 0 at the top); the caller keeps both in range.
    std::uint8_t at(int x, int y) const { return cells[index(x, y)]; }
    void set(int x, int y, std::uint8_t value) { cells[index(x, y)] = value; }

    friend bool operator==(const maze_grid&, const maze_grid&) = default;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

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
