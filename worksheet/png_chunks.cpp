/*
 * Builds PNG bytes by two routes: png_head grows a vector chunk by chunk, while frame_chunk
 * completes a chunk whose data already lies in the caller's buffer. append_chunk joins them by
 * making room in the vector, copying the data in and handing the rest to frame_chunk. A zlib
 * trailer is part of its chunk's data, so put_zlib_tail has to run before frame_chunk takes the
 * CRC. repeated_adler32 supplies that trailer's value by combining stored checksums instead of
 * rereading the repeated bytes.
 */
#include "worksheet/png_chunks.h"

#include <zlib.h>

#include <bit>
#include <cassert>
#include <cstring>

namespace worksheet::png {
namespace {

void put_u32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    put_u32(out.data() + out.size() - 4, value);
}

void append_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    // An offset, not a pointer, because the resize may move the buffer.
    const std::size_t start = out.size();
    out.resize(start + chunk_head + data.size() + chunk_tail);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!data.empty()) std::memcpy(out.data() + start + chunk_head, data.data(), data.size());
    frame_chunk(out.data() + start, type, data.size());
}

}  // namespace

std::size_t frame_chunk(std::uint8_t* chunk, std::string_view type, std::size_t data_size) {
    assert(type.size() == 4);
    put_u32(chunk, static_cast<std::uint32_t>(data_size));
    std::memcpy(chunk + 4, type.data(), 4);
    // The CRC covers the letters and the data, not the length.
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), chunk + 4, 4 + data_size);
    put_u32(chunk + chunk_head + data_size, static_cast<std::uint32_t>(crc));
    return chunk_head + data_size + chunk_tail;
}

void put_zlib_tail(std::uint8_t* at, std::uint32_t adler) { put_u32(at, adler); }

// The single-copy checksum is stored even when max_copies is 0 or 1; with 5, the loop adds those
// of 2 and 4 copies, three entries in all.
repeated_adler32::repeated_adler32(std::span<const std::uint8_t> piece, std::size_t max_copies) : piece_size_(piece.size()) {
    powers_.push_back(static_cast<std::uint32_t>(adler32_z(adler32_of_nothing, piece.data(), piece.size())));
    // Doubling: 2^(k+1) copies are 2^k copies followed by 2^k more.
    for (std::size_t copies = 2; copies <= max_copies; copies *= 2) {
        const std::uint32_t half = powers_.back();
        // adler32_combine needs the byte length of its second operand, here half of the new run.
        powers_.push_back(static_cast<std::uint32_t>(adler32_combine(half, half, static_cast<z_off_t>(copies / 2 * piece_size_))));
    }
}

std::uint32_t repeated_adler32::append_copies(std::uint32_t adler, std::size_t copies) const {
    assert(copies == 0 || std::bit_width(copies) <= powers_.size());
    // The copies are all alike, so the blocks of 2^k may be joined on in any order.
    uLong sum = adler;
    // For 5 copies, binary 101, powers_[0] joins one piece and powers_[2] four more, the latter
    // with length piece_size_ * 4; zero copies return adler unchanged.
    for (std::size_t k = 0; copies != 0; ++k, copies >>= 1) {
        if (copies & 1) sum = adler32_combine(sum, powers_[k], static_cast<z_off_t>(piece_size_ << k));
    }
    return static_cast<std::uint32_t>(sum);
}

std::vector<std::uint8_t> png_head(const palette_picture& picture) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    append_u32(header, picture.width);
    append_u32(header, picture.height);
    constexpr std::uint8_t palette_colour_type = 3;
    // Bit depth, colour type, compression (deflate), filter method (per-row), no interlace.
    header.insert(header.end(), {picture.bit_depth, palette_colour_type, 0, 0, 0});
    append_chunk(out, "IHDR", header);

    std::vector<std::uint8_t> physical;
    append_u32(physical, picture.pixels_per_metre);
    append_u32(physical, picture.pixels_per_metre);
    physical.push_back(1);  // the unit is the metre
    append_chunk(out, "pHYs", physical);

    std::vector<std::uint8_t> palette;
    for (const auto& colour : picture.colours) palette.insert(palette.end(), colour.begin(), colour.end());
    // PNG requires PLTE to come after IHDR and before the first IDAT, so the caller can append
    // image data directly.
    append_chunk(out, "PLTE", palette);
    return out;
}

}  // namespace worksheet::png
