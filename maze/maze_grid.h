// The rectangle of wall and passage cells that a maze is drawn on.
//
// A maze_grid is `height` rows of `width` cells, each 1 (a wall) or 0 (a passage), addressed
// by column and row. A long worksheet holds all of its mazes at once, so a cell takes one bit.
// Nothing here fails but the allocation of a grid's cells (std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace maze {

inline constexpr int wall = 1;
inline constexpr int passage = 0;

// A rectangle of wall and passage cells, copied and moved as a plain value: each row is whole
// 64-bit words, all rows in one allocation (51 x 51 cells take 408 bytes).
struct maze_grid {
    // Set by the constructor. A grid whose width or height has been changed since may no longer
    // hold its cells, and must then not be read (see holds_its_cells).
    int width = 0;
    int height = 0;

    maze_grid() = default;
    // `width` x `height` cells, each `fill`; a negative size counts as 0.
    maze_grid(int width, int height, std::uint8_t fill);

    // The cell at column `x` and row `y` (row 0 at the top), wall or passage; the caller keeps
    // both in range.
    std::uint8_t at(int x, int y) const {
        return static_cast<std::uint8_t>(cells_[word_of(x, y)] >> (static_cast<unsigned>(x) % 64) & 1);
    }
    // Any value but passage makes the cell a wall.
    void set(int x, int y, std::uint8_t value) {
        const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(x) % 64);
        if (value == passage) {
            cells_[word_of(x, y)] &= ~bit;
        } else {
            cells_[word_of(x, y)] |= bit;
        }
    }

    // Row `y`'s cells as bits, for readers that take a row at a time: cell x is bit x % 64 of word
    // x / 64, set for a wall; the bits past the last cell are 0.
    std::span<const std::uint64_t> row(int y) const {
        return {cells_.data() + static_cast<std::size_t>(y) * words_per_row(width), words_per_row(width)};
    }
    // Row `y` from `width` bytes, one a cell, each wall or passage.
    void set_row(int y, const std::uint8_t* cells);

    // Whether the storage matches width and height, so that every cell in range can be read.
    bool holds_its_cells() const { return cells_.size() == storage_words(width, height); }

    // The bytes that the cells of a `width` x `height` grid take, outside the grid itself.
    static std::size_t storage_bytes(int width, int height) { return storage_words(width, height) * sizeof(std::uint64_t); }

    friend bool operator==(const maze_grid&, const maze_grid&) = default;

private:
    static std::size_t words_per_row(int width) { return width > 0 ? (static_cast<std::size_t>(width) + 63) / 64 : 0; }
    static std::size_t storage_words(int width, int height) {
        return height > 0 ? words_per_row(width) * static_cast<std::size_t>(height) : 0;
    }
    std::size_t word_of(int x, int y) const {
        return static_cast<std::size_t>(y) * words_per_row(width) + static_cast<std::size_t>(x) / 64;
    }

    std::vector<std::uint64_t> cells_;
};

}  // namespace maze
