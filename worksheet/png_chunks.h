// PNG's container around pixel data that is already filtered and deflated: the signature,
// the header chunks of a palette picture (IHDR, pHYs, PLTE), the framing of an IDAT chunk
// written in place, and IEND. Each chunk is its big-endian length, four letters, its data and
// the CRC-32 of letters and data (zlib's crc32). Nothing here allocates but png_head's
// result (std::bad_alloc); nothing else can fail.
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

// The closing chunk, the same for every picture.
inline constexpr std::array<std::uint8_t, 12> png_end{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

}  // namespace worksheet::png
