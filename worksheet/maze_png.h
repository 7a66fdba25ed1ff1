// The maze picture of maze_picture.h encoded as PNG straight from the maze, without drawing it.
//
// A row of cells gives the same scanline to each of its `cell` pixel rows, so only those
// distinct scanlines are built: each is stored unfiltered once, and the rows that repeat it use
// PNG's filter Up, which turns them into zeros, as it does the white rows around the maze. The
// deflate library (ISA-L at level 1) then runs over data that is almost all zeros. An encoder
// keeps its scanlines and its output from picture to picture, so a page maps no fresh memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "maze/maze_generator.h"
#include "worksheet/maze_picture.h"

struct isal_zstream;

namespace worksheet {

class maze_png_encoder {
public:
    // Allocates its buffers, about 450 KB, once. Throws std::bad_alloc.
    maze_png_encoder();
    ~maze_png_encoder();
    maze_png_encoder(maze_png_encoder&&) noexcept;
    maze_png_encoder& operator=(maze_png_encoder&&) noexcept;

    // The maze picture of maze_picture.h as PNG: its pixels, the palette (white, silver) and 150 dpi.
    // The bytes belong to the encoder and stay valid until its next encode or its end.
    // Throws std::invalid_argument as layout_of does, and std::runtime_error with a Spanish
    // text if the deflate library fails; after either the encoder is still usable.
    std::span<const std::uint8_t> encode(const maze::maze_grid& maze);

private:
    // The pixels of eight cells side by side, for each of the 256 ways walls can fall among
    // them: eight cells span exactly `cell` bytes of a scanline, each group starting the same
    // `shift` bits into its first byte, so a row of cells is a few table rows ORed in.
    struct cell_groups {
        int cell = 0;
        int shift = -1;
        std::size_t words = 0;              // a table row, in whole 64-bit words
        std::vector<std::uint64_t> pixels;  // 256 rows of `words`, bytes in scanline order
    };

    void prepare_groups(const picture_layout& layout);
    void build_rows(const maze::maze_grid& maze, const picture_layout& layout);

    std::vector<std::uint8_t> rows_;  // every scanline, its filter byte first
    std::vector<int> written_rows_;   // the scanlines that are not a repeat filtered Up
    cell_groups groups_;              // for the layout of the last picture
    std::vector<std::uint8_t> png_;   // the head chunks, then room for IDAT and IEND
    std::size_t head_size_ = 0;
    std::unique_ptr<isal_zstream> stream_;
};

}  // namespace worksheet
