#include "maze/maze_generator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace maze {
namespace {

constexpr int order_count = 24;
using direction_order = std::array<std::uint8_t, 4>;  // 0 down, 1 right, 2 up, 3 left

// The 24 orders of the four directions, numbered by their Lehmer code: order k takes first the
// (k / 6)-th of the four, then the (k % 6 / 2)-th of the three left, then the (k % 2)-th of the
// two left, then the last, each counted in the remaining list's order. Order 0 is down, right,
// up, left.
constexpr std::array<direction_order, order_count> direction_orders = [] {
    std::array<direction_order, order_count> orders{};
    for (int k = 0; k < order_count; ++k) {
        direction_order left{0, 1, 2, 3};
        int code = k;
        int radix = 6;
        for (int place = 0, remaining = 4; place < 4; ++place, --remaining) {
            const int pick = code / radix;
            code %= radix;
            orders[k][place] = left[pick];
            for (int i = pick; i + 1 < remaining; ++i) left[i] = left[i + 1];
            radix = remaining > 2 ? radix / (remaining - 1) : 1;
        }
    }
    return orders;
}();

// A room's progress through its order is order * 4 + tried, `tried` its directions tested so
// far. next_direction[progress][open], with bit d of `open` set when direction d leads to an
// unopened room, is 0 when none of the directions left does; otherwise it packs the first that
// does, as d + 1 in bits 0..2, the progress after it in bits 4..6, and, in bit 7, whether a later
// direction of the order also leads to an unopened room now.
constexpr std::uint8_t later_open = 0x80;
constexpr auto next_direction = [] {
    std::array<std::array<std::uint8_t, 16>, order_count * 4> table{};
    for (int order = 0; order < order_count; ++order) {
        for (int tried = 0; tried < 4; ++tried) {
            for (int open = 0; open < 16; ++open) {
                const auto leads_on = [&](int place) { return (open >> direction_orders[order][place] & 1) != 0; };
                int place = tried;
                while (place < 4 && !leads_on(place)) ++place;
                if (place == 4) continue;
                bool later = false;
                for (int after = place + 1; after < 4; ++after) later = later || leads_on(after);
                table[order * 4 + tried][open] =
                    static_cast<std::uint8_t>((direction_orders[order][place] + 1) | (place + 1) << 4 | (later ? later_open : 0));
            }
        }
    }
    return table;
}();

// A room left for a deeper one, to come back to.
struct carve_frame {
    int at;
    unsigned progress;
};

int random_room_coordinate(int size, random_engine& engine) {
    // The rooms of a dimension are at 1, 3, ..., size - 2.
    return 1 + 2 * static_cast<int>(uniform_below(engine, static_cast<std::uint32_t>((size - 1) / 2)));
}

unsigned random_order_start(random_engine& engine) { return 4 * uniform_below(engine, order_count); }

// Randomised depth-first carving from the room at `start` of a grid `stride` cells wide inside a
// frame of open cells; `rooms` is the number of rooms. A step off the grid lands on the frame
// and is refused like an opened room, so no step needs a bounds test.
//
// An explicit stack stands in for the recursion, and the result equals the recursive one draw
// for draw: each room draws its order once, when it is entered, and tests a direction when its
// turn comes. A room's neighbours are looked at together, which is the same as one by one:
// nothing opens between two tests of the same room unless a deeper room was carved between
// them. A room goes on the stack only if one of its later directions leads to an unopened room
// as it leaves: a room once opened stays open, so any other would find nothing on its return.
void carve_path(std::uint8_t* cells, int stride, int start, std::size_t rooms, random_engine& engine) {
    thread_local std::vector<carve_frame> stack;  // kept from maze to maze
    stack.resize(std::max(stack.size(), rooms));
    std::size_t depth = 0;
    int at = start;
    unsigned progress = random_order_start(engine);
    for (;;) {
        const unsigned open = (cells[at + 2 * stride] & 1U) | (cells[at + 2] & 1U) << 1 | (cells[at - 2 * stride] & 1U) << 2 |
                              (cells[at - 2] & 1U) << 3;
        const unsigned next = next_direction[progress][open];
        if (next == 0) {
            if (depth == 0) return;
            const carve_frame frame = stack[--depth];
            at = frame.at;
            progress = frame.progress;
            continue;
        }
        // Written every time, kept only when a later direction is worth coming back for, so the
        // choice costs no branch. The rooms on the stack and this one are distinct, so depth stays
        // below `rooms`.
        stack[depth] = {at, (progress & ~3U) + (next >> 4 & 7U)};
        depth += next >> 7;

        const unsigned direction = (next & 7U) - 1;                   // 0 down, 1 right, 2 up, 3 left
        const int length = (direction & 1U) != 0 ? 2 : 2 * stride;  // right and left, or down and up
        const int step = (direction & 2U) != 0 ? -length : length;  // up and left go backwards
        cells[at + step / 2] = passage;
        at += step;
        cells[at] = passage;
        progress = random_order_start(engine);
    }
}

}  // namespace

maze_grid generate_maze(int width, int height, random_engine& engine) {
    width = normalised_size(width);
    height = normalised_size(height);
    const int stride = width + 2;
    const auto framed_row = [stride](int y) { return static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(stride) + 1; };

    // The framed grid is scratch, kept from maze to maze; the maze itself gets a grid of exactly
    // its size, so that a long worksheet's mazes take no more memory than their cells.
    thread_local std::vector<std::uint8_t> framed;
    framed.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2), passage);
    for (int y = 0; y < height; ++y) std::memset(framed.data() + framed_row(y), wall, static_cast<std::size_t>(width));

    const int start_x = random_room_coordinate(width, engine);
    const int start_y = random_room_coordinate(height, engine);
    const auto start = static_cast<int>(framed_row(start_y)) + start_x;
    framed[static_cast<std::size_t>(start)] = passage;
    carve_path(framed.data(), stride, start, static_cast<std::size_t>((width / 2) * (height / 2)), engine);

    maze_grid grid(width, height, wall);
    for (int y = 0; y < height; ++y) {
        std::memcpy(grid.cells.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), framed.data() + framed_row(y),
                    static_cast<std::size_t>(width));
    }
    grid.set(1, 0, passage);                   // entrance, above the top-left room
    grid.set(width - 2, height - 1, passage);  // exit, below the bottom-right room
    return grid;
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
