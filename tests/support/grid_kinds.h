// What the tests of the maze picture share: grids of a kind chosen in a table of cases, a
// generated maze or cells that no maze has.
#pragma once

#include <QMetaType>

#include <cstdint>

#include "maze/maze_generator.h"
#include "support/fixtures.h"

namespace testing {

enum class cells { maze, walls, passages, scattered };

inline maze::maze_grid grid_of(int width, int height, cells kind) {
    switch (kind) {
    case cells::walls: return maze::maze_grid(width, height, maze::wall);
    case cells::passages: return maze::maze_grid(width, height, maze::passage);
    case cells::scattered: {
        // Runs of walls of every length that start and end anywhere in a row's words.
        maze::maze_grid grid(width, height, maze::passage);
        maze::random_engine engine(static_cast<std::uint64_t>(width * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) grid.set(x, y, static_cast<std::uint8_t>(engine() >> 63));
        }
        return grid;
    }
    case cells::maze: break;
    }
    return some_mazes(1, width, height).front();
}

}  // namespace testing

Q_DECLARE_METATYPE(testing::cells)
