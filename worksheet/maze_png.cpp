#include "worksheet/maze_png.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <stdexcept>
#include <string>

#include "worksheet/png_chunks.h"

namespace worksheet {
namespace {

constexpr std::size_t row_pixels_bytes = picture_pixels / 8;  // one bit a pixel
constexpr std::size_t row_bytes = 1 + row_pixels_bytes;        // the filter byte first
constexpr std::size_t rows_bytes = row_bytes * picture_pixels;
constexpr std::uint8_t filter_none = 0;
constexpr std::uint8_t filter_up = 2;  // each byte minus the one above it
// Room for the deflate stream however little it compresses: the library falls back to stored
// blocks, 5 bytes for every 65,535, inside the zlib header and checksum.
constexpr std::size_t deflate_capacity = rows_bytes + rows_bytes / 1024 + 256;

png::palette_picture picture_format() {
    return {picture_pixels, picture_pixels, 1, picture_dots_per_metre, {passage_colour, wall_colour}};
}

// The adler32 of the scanlines in `rows`, when every scanline but those in `written` (top to
// bottom) is filter Up over zeros. Only the written ones are read: a picture's checksum then
// costs a few kilobytes of reading and a few dozen combines, not a pass over 181 KB. ISA-L's
// adler32 reads them, several times faster than zlib's.
std::uint32_t scanlines_adler32(const std::vector<std::uint8_t>& rows, const std::vector<int>& written) {
    static const png::repeated_adler32 repeats = [] {
        std::array<std::uint8_t, row_bytes> up_over_zeros{};
        up_over_zeros[0] = filter_up;
        return png::repeated_adler32(up_over_zeros, picture_pixels);
    }();
    assert(std::is_sorted(written.begin(), written.end()) && std::adjacent_find(written.begin(), written.end()) == written.end());
    std::uint32_t adler = png::adler32_of_nothing;
    int next = 0;  // the first scanline not yet summed
    for (const int row : written) {
        adler = repeats.append_copies(adler, static_cast<std::size_t>(row - next));
        adler = isal_adler32(adler, rows.data() + static_cast<std::size_t>(row) * row_bytes, row_bytes);
        next = row + 1;
    }
    return repeats.append_copies(adler, static_cast<std::size_t>(picture_pixels - next));
}

}  // namespace

maze_png_encoder::maze_png_encoder()
    : rows_(rows_bytes, 0), stream_(std::make_unique<isal_zstream>()) {
    for (std::size_t row = 0; row < rows_bytes; row += row_bytes) rows_[row] = filter_up;
    written_rows_.reserve(picture_pixels + 1);
    png_ = png::png_head(picture_format());
    head_size_ = png_.size();
    png_.resize(head_size_ + png::chunk_head + deflate_capacity + png::chunk_tail + png::png_end.size());
}

maze_png_encoder::~maze_png_encoder() = default;
maze_png_encoder::maze_png_encoder(maze_png_encoder&&) noexcept = default;
maze_png_encoder& maze_png_encoder::operator=(maze_png_encoder&&) noexcept = default;

// All scanlines start as filter Up over zeros: white, or the row above repeated. Only the first
// scanline of each row of cells, and the first white one below the maze, are written unfiltered;
// the next picture turns those back into zeros before writing its own.
void maze_png_encoder::prepare_groups(const picture_layout& layout) {
    const int shift = layout.left & 7;
    if (groups_.cell == layout.cell && groups_.shift == shift) return;
    const auto cell = static_cast<std::size_t>(layout.cell);
    groups_.cell = layout.cell;
    groups_.shift = shift;
    groups_.words = (cell + 1 + 7) / 8;  // `cell` bytes, and one more when shifted
    groups_.pixels.assign(256 * groups_.words, 0);
    for (std::size_t pattern = 0; pattern < 256; ++pattern) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(groups_.pixels.data() + pattern * groups_.words);
        for (std::size_t wall = 0; wall < 8; ++wall) {
            if ((pattern >> wall & 1) == 0) continue;
            const std::size_t from = static_cast<std::size_t>(shift) + wall * cell;
            for (std::size_t pixel = from; pixel < from + cell; ++pixel) bytes[pixel >> 3] |= 0x80 >> (pixel & 7);
        }
    }
}

void maze_png_encoder::build_rows(const maze::maze_grid& maze, const picture_layout& layout) {
    for (const int row : written_rows_) {
        std::uint8_t* line = rows_.data() + static_cast<std::size_t>(row) * row_bytes;
        line[0] = filter_up;
        std::memset(line + 1, 0, row_pixels_bytes);
    }
    written_rows_.clear();
    prepare_groups(layout);

    const auto [cell, left, top] = layout;
    const std::size_t groups = (static_cast<std::size_t>(maze.width) + 7) / 8;
    const std::size_t first_byte = static_cast<std::size_t>(left) >> 3;
    for (int y = 0; y < maze.height; ++y) {
        const int row = top + y * cell;
        std::uint8_t* line = rows_.data() + static_cast<std::size_t>(row) * row_bytes;
        line[0] = filter_none;
        // Built in words, with a word to spare: the table row of the last group may reach past
        // the scanline's end, with nothing but zeros there.
        std::array<std::uint64_t, row_pixels_bytes / 8 + 2> pixels{};
        auto* pixel_bytes = reinterpret_cast<std::uint8_t*>(pixels.data());
        const std::span<const std::uint64_t> cells = maze.row(y);
        for (std::size_t group = 0; group < groups; ++group) {
            const std::size_t pattern = cells[group / 8] >> (8 * (group % 8)) & 0xff;
            if (pattern == 0) continue;
            const std::size_t at = first_byte + group * static_cast<std::size_t>(cell);
            const std::size_t words = std::min(groups_.words, (row_pixels_bytes - at + 7) / 8);
            const std::uint64_t* from = groups_.pixels.data() + pattern * groups_.words;
            for (std::size_t word = 0; word < words; ++word) {
                std::uint64_t both;
                std::memcpy(&both, pixel_bytes + at + 8 * word, 8);
                both |= from[word];
                std::memcpy(pixel_bytes + at + 8 * word, &both, 8);
            }
        }
        std::memcpy(line + 1, pixel_bytes, row_pixels_bytes);
        written_rows_.push_back(row);
    }
    // Below the maze, the white rows would otherwise repeat its last row.
    if (const int below = top + maze.height * layout.cell; below < picture_pixels) {
        rows_[static_cast<std::size_t>(below) * row_bytes] = filter_none;
        written_rows_.push_back(below);
    }
}

std::span<const std::uint8_t> maze_png_encoder::encode(const maze::maze_grid& maze) {
    build_rows(maze, layout_of(maze));

    // ISA-L writes the deflate data alone; the zlib header and checksum around it are ours, the
    // checksum from the scanlines that are not repeats rather than a pass over every byte.
    isal_zstream& stream = *stream_;
    isal_deflate_stateless_init(&stream);
    stream.level = 1;  // the fastest level that builds its own Huffman codes
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.next_in = rows_.data();
    stream.avail_in = static_cast<std::uint32_t>(rows_.size());
    std::uint8_t* idat = png_.data() + head_size_;
    std::uint8_t* zlib_stream = idat + png::chunk_head;
    stream.next_out = zlib_stream + png::zlib_head.size();
    stream.avail_out = static_cast<std::uint32_t>(deflate_capacity - png::zlib_head.size() - png::zlib_tail);
    if (const int status = isal_deflate_stateless(&stream); status != COMP_OK || stream.avail_in != 0) {
        throw std::runtime_error("no se pudo comprimir la imagen del laberinto (ISA-L, código " + std::to_string(status) + ")");
    }
    std::memcpy(zlib_stream, png::zlib_head.data(), png::zlib_head.size());
    const std::size_t zlib_size = png::zlib_head.size() + stream.total_out + png::zlib_tail;
    png::put_zlib_tail(zlib_stream + zlib_size - png::zlib_tail, scanlines_adler32(rows_, written_rows_));

    std::size_t size = head_size_ + png::frame_chunk(idat, "IDAT", zlib_size);
    std::memcpy(png_.data() + size, png::png_end.data(), png::png_end.size());
    size += png::png_end.size();
    return {png_.data(), size};
}

}  // namespace worksheet
