#include "maze/maze_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace maze {
namespace {

// Eight cells of 0 or 1, one a byte, as eight bits, the first cell lowest. The multiplication
// moves byte i's bit to bit 56 + i, and no two of its partial products share a bit, so nothing
// carries into the top byte: one multiply in place of eight shifts.
std::uint64_t eight_cells_as_bits(const std::uint8_t* cells) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, cells, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);  // the first cell lowest
    return bytes * 0x0102040810204080 >> 56;
}

}  // namespace

maze_grid::maze_grid(int width, int height, std::uint8_t fill)
    : width(width), height(height), cells_(storage_words(width, height), 0) {
    if (fill == passage) return;
    // Walls in every cell, and the bits past a row's last cell left 0 so that equal grids
    // compare equal.
    const std::size_t words = words_per_row(width);
    const int cells_in_last_word = width % 64;
    for (std::size_t word = 0; word < cells_.size(); ++word) {
        const bool partial = word % words == words - 1 && cells_in_last_word != 0;
        cells_[word] = partial ? (std::uint64_t{1} << cells_in_last_word) - 1 : ~std::uint64_t{0};
    }
}

void maze_grid::set_row(int y, const std::uint8_t* cells) {
    std::uint64_t* words = cells_.data() + static_cast<std::size_t>(y) * words_per_row(width);
    for (int x = 0; x < width; x += 64) {
        std::uint64_t bits = 0;
        const int end = std::min(width, x + 64);
        int cell = x;
        for (; cell + 8 <= end; cell += 8) bits |= eight_cells_as_bits(cells + cell) << (cell - x);
        for (; cell < end; ++cell) bits |= std::uint64_t{cells[cell]} << (cell - x);
        words[x / 64] = bits;
    }
}

}  // namespace maze
