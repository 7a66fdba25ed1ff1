#include "maze/maze_generator.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

namespace maze {
namespace {

// The four directions in the order down, right, up, left (y growing downwards), as indices
// into a framed_grid's steps.
using direction_order = std::array<std::uint8_t, 4>;
constexpr std::uint32_t order_count = 24;

// The 24 orders, numbered by their Lehmer code: order k takes first the (k / 6)-th of the
// four directions, then the (k % 6 / 2)-th of the three left, then the (k % 2)-th of the two
// left, then the last, each counted in the list's own order. Order 0 is down, right, up, left.
// One uniform draw of k is thus a uniform shuffle of the four.
constexpr std::array<direction_order, order_count> direction_orders = [] {
    std::array<direction_order, order_count> orders{};
    for (std::uint32_t k = 0; k < order_count; ++k) {
        std::array<std::uint8_t, 4> left{0, 1, 2, 3};
        std::uint32_t remaining = 4;
        std::uint32_t code = k;
        for (const std::uint32_t radix : {6U, 2U, 1U, 1U}) {
            const std::uint32_t pick = code / radix;
            code %= radix;
            orders[k][4 - remaining] = left[pick];
            for (std::uint32_t i = pick; i + 1 < remaining; ++i) left[i] = left[i + 1];
            --remaining;
        }
    }
    return orders;
}();

// The grid while it is carved, one byte a cell, inside a frame one cell wide whose cells count
// as opened rooms: a step off the grid lands on the frame and is refused like a step into a
// room opened before, so no step needs a bounds test. (Rooms have odd coordinates, so a step
// past the last room of a row or column reaches -1, width or height: the frame.) Cells are
// addressed by their index, so that a step is one addition.
class framed_grid {
public:
    framed_grid(int width, int height)
        : width_(width),
          height_(height),
          stride_(width + 2),
          cells_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height + 2), passage) {
        for (int y = 0; y < height; ++y) std::memset(&(*this)[index(0, y)], wall, static_cast<std::size_t>(width));
    }

    // The index of the cell at column x and row y, for -1 <= x <= width and -1 <= y <= height.
    std::ptrdiff_t index(int x, int y) const { return static_cast<std::ptrdiff_t>(y + 1) * stride_ + x + 1; }
    std::uint8_t& operator[](std::ptrdiff_t cell) { return cells_[static_cast<std::size_t>(cell)]; }
    const std::uint8_t& operator[](std::ptrdiff_t cell) const { return cells_[static_cast<std::size_t>(cell)]; }

    // The step from a room to the next room in direction 0 down, 1 right, 2 up or 3 left, as a
    // difference of indices; the connector between the two lies half-way, at step / 2.
    std::ptrdiff_t step(std::uint8_t direction) const { return steps_[direction]; }

    // The grid without its frame.
    maze_grid unframed() const {
        maze_grid grid(width_, height_, passage);  // every row is written below
        for (int y = 0; y < height_; ++y) grid.set_row(y, &(*this)[index(0, y)]);
        return grid;
    }

private:
    int width_;
    int height_;
    int stride_;
    std::array<std::ptrdiff_t, 4> steps_{2 * stride_, 2, -2 * stride_, -2};
    std::vector<std::uint8_t> cells_;
};

// A room the carving has entered and may have to come back to: its cell, the order its
// directions were drawn in, and how many of them it has tried so far.
struct carve_frame {
    std::ptrdiff_t cell;
    direction_order order;
    int tried;
};

int random_room_coordinate(int size, random_engine& engine) {
    // The rooms of a dimension are at 1, 3, ..., size - 2.
    return 1 + 2 * static_cast<int>(uniform_below(engine, static_cast<std::uint32_t>((size - 1) / 2)));
}

// Entering a room draws its order, once: one draw among the 24.
carve_frame enter_room(std::ptrdiff_t cell, random_engine& engine) {
    return {cell, direction_orders[uniform_below(engine, order_count)], 0};
}

// Randomised depth-first carving from the room at `start`, already opened. An explicit stack of
// frames stands in for the recursion and gives the same maze draw for draw: `room` is the frame
// being carved from and the stack holds the rooms that wait for it, nearest last. A room tests
// its next direction only when that direction's turn comes, so a room opened meanwhile by a
// deeper frame is skipped, and it is done once all four are tried.
void carve_path(framed_grid& grid, std::ptrdiff_t start, std::size_t rooms, random_engine& engine) {
    std::vector<carve_frame> waiting;
    waiting.reserve(rooms);  // each room waits once at most
    carve_frame room = enter_room(start, engine);
    for (;;) {
        if (room.tried == 4) {
            if (waiting.empty()) return;
            room = waiting.back();  // back to the room this one was entered from
            waiting.pop_back();
            continue;
        }
        const std::ptrdiff_t step = grid.step(room.order[static_cast<std::size_t>(room.tried++)]);
        const std::ptrdiff_t next = room.cell + step;
        if (grid[next] != wall) continue;  // a room opened before, or the frame
        grid[next] = passage;
        grid[room.cell + step / 2] = passage;
        waiting.push_back(room);
        room = enter_room(next, engine);
    }
}

}  // namespace

maze_grid generate_maze(int width, int height, random_engine& engine) {
    width = normalised_size(width);
    height = normalised_size(height);
    framed_grid grid(width, height);
    const int start_x = random_room_coordinate(width, engine);
    const int start_y = random_room_coordinate(height, engine);
    grid[grid.index(start_x, start_y)] = passage;
    carve_path(grid, grid.index(start_x, start_y), static_cast<std::size_t>((width / 2) * (height / 2)), engine);
    grid[grid.index(1, 0)] = passage;                   // entrance, above the top-left room
    grid[grid.index(width - 2, height - 1)] = passage;  // exit, below the bottom-right room
    return grid.unframed();
}

maze_grid generate_maze(int width, int height) { return generate_maze(width, height, run_engine()); }

random_engine& run_engine() {
    static random_engine engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return random_engine(seed);
    }();
    return engine;
}

}  // namespace maze
