// generate_maze on every size from 5 to 51 and fuzzed seeds: every property of the maze tests
// holds. The first two bytes choose the size, the rest seed the engine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "maze/maze_generator.h"
#include "support/maze_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = maze::min_size + data[0] % (maze::max_size - maze::min_size + 1);
    const int height = maze::min_size + data[1] % (maze::max_size - maze::min_size + 1);
    std::vector<std::uint32_t> words(data + 2, data + size);
    std::seed_seq seed(words.begin(), words.end());
    maze::random_engine engine(seed);
    const maze::maze_grid grid = maze::generate_maze(width, height, engine);
    if (const auto defect = testing::maze_defect(grid, width, height)) {
        std::fprintf(stderr, "%dx%d: %s\n", width, height, defect->c_str());
        std::abort();
    }
    return 0;
}
