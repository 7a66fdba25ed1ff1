#include "maze/maze_generator.h"

#include <algorithm>
#include <array>

namespace maze {
namespace {

struct step {
    int dx;
    int dy;
};

// Two-cell steps from a room to its neighbour rooms: down, right, up, left (y grows downwards).
constexpr std::array<step, 4> directions{{{0, 2}, {2, 0}, {0, -2}, {-2, 0}}};

// One room on the carving path, with the order in which it tries its neighbours.
struct carve_frame {
    int x;
    int y;
    std::array<step, 4> order;
    int next = 0;
};

int random_odd_coordinate(int size, std::mt19937_64& engine) {
    // The rooms of a dimension are at 1, 3, ..., size - 2.
    std::uniform_int_distribution<int> room(0, (size - 3) / 2);
    return 1 + 2 * room(engine);
}

carve_frame enter_room(int x, int y, std::mt19937_64& engine) {
    carve_frame frame{x, y, directions};
    std::shuffle(frame.order.begin(), frame.order.end(), engine);
    return frame;
}

// Randomised depth-first carving from (start_x, start_y). An explicit stack stands in for the
// recursion: each frame's directions are shuffled once, when its room is entered, and the
// unopened-room test is made when a direction's turn comes, so the result equals that of the
// recursive formulation draw for draw.
void carve_path(maze_grid& grid, int start_x, int start_y, std::mt19937_64& engine) {
    std::vector<carve_frame> stack;
    stack.reserve(static_cast<std::size_t>((grid.width / 2) * (grid.height / 2)) + 1);
    stack.push_back(enter_room(start_x, start_y, engine));
    while (!stack.empty()) {
        carve_frame& frame = stack.back();
        if (frame.next == static_cast<int>(frame.order.size())) {
            stack.pop_back();
            continue;
        }
        const step s = frame.order[frame.next++];
        const int nx = frame.x + s.dx;
        const int ny = frame.y + s.dy;
        if (nx < 0 || nx >= grid.width || ny < 0 || ny >= grid.height || grid.at(nx, ny) != wall) {
            continue;
        }
        grid.set(nx, ny, passage);
        grid.set(frame.x + s.dx / 2, frame.y + s.dy / 2, passage);
        // push_back may reallocate, so `frame` is not used after this line.
        stack.push_back(enter_room(nx, ny, engine));
    }
}

}  // namespace

maze_grid generate_maze(int width, int height, std::mt19937_64& engine) {
    width = normalised_size(width);
    height = normalised_size(height);
    maze_grid grid(width, height, wall);

    const int start_x = random_odd_coordinate(width, engine);
    const int start_y = random_odd_coordinate(height, engine);
    grid.set(start_x, start_y, passage);
    carve_path(grid, start_x, start_y, engine);

    grid.set(1, 0, passage);                   // entrance, above the top-left room
    grid.set(width - 2, height - 1, passage);  // exit, below the bottom-right room
    return grid;
}

maze_grid generate_maze(int width, int height) { return generate_maze(width, height, run_engine()); }

std::mt19937_64& run_engine() {
    static std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace maze
