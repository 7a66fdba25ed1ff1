// PNG's container around pixel data that is already filtered and deflated: the signature,
// the header chunks of a palette picture (IHDR, pHYs, PLTE), the framing of an IDAT chunk
// written in place, and IEND. Each chunk is its big-endian length, four letters, its data and
// the CRC-32 of letters and data (zlib's crc32). IDAT holds a zlib stream (RFC 1950): a raw
// deflate stream between a two-byte header and the adler32 of the uncompressed bytes, which
// repeated_adler32 works out for data that is mostly one piece repeated. Nothing here
// allocates but png_head's result and repeated_adler32's table (std::bad_alloc); nothing else
// can fail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace worksheet::png {

// A chunk's length and letters come before its data, its CRC after it.
inline constexpr std::size_t chunk_head = 8;
inline constexpr std::size_t chunk_tail = 4;

// What the header chunks say about a picture whose pixels index a palette.
struct palette_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 1;                       // bits a pixel: 1, 2, 4 or 8
    std::uint32_t pixels_per_metre = 0;               // the same both ways
    std::vector<std::array<std::uint8_t, 3>> colours;  // red, green, blue; index 0 first
};

// The signature, IHDR (not interlaced, filter method 0), pHYs and PLTE of `picture`.
std::vector<std::uint8_t> png_head(const palette_picture& picture);

// Frames the `data_size` bytes already at `chunk + chunk_head` as a chunk named `type` (four
// letters): writes length and letters in front of them and the CRC behind. `chunk` must have
// room for chunk_head + data_size + chunk_tail bytes. Returns that size.
std::size_t frame_chunk(std::uint8_t* chunk, std::string_view type, std::size_t data_size);

// The zlib stream's header: deflate with a 32 KB window, no preset dictionary, and the
// fastest-compression hint; the two bytes as a big-endian number are a multiple of 31.
inline constexpr std::array<std::uint8_t, 2> zlib_head{0x78, 0x01};
inline constexpr std::size_t zlib_tail = 4;
inline constexpr std::uint32_t adler32_of_nothing = 1;

// Writes the zlib stream's trailer, `adler` (the adler32 of the uncompressed bytes) big-endian,
// to the zlib_tail bytes at `at`.
void put_zlib_tail(std::uint8_t* at, std::uint32_t adler);

// The adler32 of data made of distinct pieces and runs of copies of one repeated piece, at the
// cost of reading the distinct pieces alone: a run of n copies is joined on with one
// adler32_combine for each bit set in n, from the checksums of 1, 2, 4, ... copies found once.
class repeated_adler32 {
public:
    // For runs of up to `max_copies` copies of `piece`. Throws std::bad_alloc.
    repeated_adler32(std::span<const std::uint8_t> piece, std::size_t max_copies);

    // The adler32 of `copies` copies of the piece appended to data whose adler32 is `adler`
    // (adler32_of_nothing to start); `copies` at most max_copies.
    std::uint32_t append_copies(std::uint32_t adler, std::size_t copies) const;

private:
    std::size_t piece_size_ = 0;
    std::vector<std::uint32_t> powers_;  // powers_[k]: the adler32 of 2^k copies
};

// The closing chunk, the same for every picture.
inline constexpr std::array<std::uint8_t, 12> png_end{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

}  // namespace worksheet::png
