/*
 * Compares a grid with the rules of a generated maze and returns a sentence about the first one it
 * breaks. It runs from cheap to costly: the size, then each cell by its position, then the number
 * of passages, then a walk from the entrance. Each stage leans on the ones before, so their order
 * matters.
 */
#include "maze_checks.h"

#include <array>
#include <queue>
#include <vector>

namespace testing {
namespace {

std::string cell_name(int x, int y) {
    std::string name = std::to_string(x);  // built by appending: GCC 12 misreads "(" + ... here
    name.append(", ").append(std::to_string(y));
    return "cell (" + name + ")";
}

}  // namespace

std::optional<std::string> maze_defect(const maze::maze_grid& grid, int width, int height) {
    const int w = maze::normalised_size(width), h = maze::normalised_size(height);
    // This must come before the first at(): the loops below index the grid by w and h, not by its
    // own size.
    if (grid.width != w || grid.height != h || !grid.holds_its_cells()) {
        return "size " + std::to_string(grid.width) + "x" + std::to_string(grid.height) + ", expected " +
               std::to_string(w) + "x" + std::to_string(h);
    }
    int cells = 0;  // passages
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool entrance = x == 1 && y == 0;
            const bool exit = x == w - 2 && y == h - 1;
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const int cell = grid.at(x, y);
            if ((entrance || exit) && cell != maze::passage) return "entrance or exit closed at the " + cell_name(x, y);
            if (!entrance && !exit && border && cell != maze::wall) return "border open at the " + cell_name(x, y);
            if (x % 2 == 1 && y % 2 == 1 && cell != maze::passage) return "room closed at the " + cell_name(x, y);
            if (x % 2 == 0 && y % 2 == 0 && cell != maze::wall) return "pillar open at the " + cell_name(x, y);
            // Adds 1 for a passage and 0 for a wall; both the count below and the walk are held to
            // this total.
            cells += cell == maze::passage;
        }
    }

    // A tree over R rooms opens R - 1 walls between them, and the entrance and exit add 2: R + (R
    // - 1) + 2 = 2R + 1. A 5 x 5 grid has 2 * 2 = 4 rooms, so 9 passages.
    const int rooms = ((w - 1) / 2) * ((h - 1) / 2);
    if (cells != 2 * rooms + 1) return std::to_string(cells) + " passage cells, expected " + std::to_string(2 * rooms + 1);

    // Breadth-first from the entrance: every passage reached, and V - 1 edges make it a tree.
    std::vector<bool> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    std::queue<std::pair<int, int>> queue;
    queue.push({1, 0});
    // The entrance (1, 0) has index 0 * w + 1. Cells are marked when queued, not when taken out,
    // so none is queued twice.
    seen[1] = true;
    int reached = 0, edges = 0;
    bool exit_reached = false;
    constexpr std::array<std::pair<int, int>, 4> neighbours{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop();
        ++reached;
        exit_reached |= x == w - 2 && y == h - 1;
        for (const auto& [dx, dy] : neighbours) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || grid.at(nx, ny) != maze::passage) continue;
            // Counted before the seen test, so that a step to a cell already visited, which is
            // what closes a loop, still adds its edge.
            if (dx > 0 || dy > 0) ++edges;  // each pair once
            const auto index = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) + static_cast<std::size_t>(nx);
            if (!seen[index]) {
                seen[index] = true;
                queue.push({nx, ny});
            }
        }
    }
    if (reached != cells) return "passages not connected: " + std::to_string(reached) + " of " + std::to_string(cells) + " reached";
    // Means a loop only because all cells are known to be connected by now.
    if (edges != cells - 1) return "passages form a loop: " + std::to_string(edges) + " edges for " + std::to_string(cells) + " cells";
    if (!exit_reached) return "no path from the entrance to the exit";
    return std::nullopt;
}

}  // namespace testing
