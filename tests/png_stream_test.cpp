// The zlib stream in the maze PNG's IDAT chunks, as zlib reads it: whole, with the checksum of
// every scanline; and the checksum of a row's repeated copies against zlib's own.
#include <QTest>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "support/grid_kinds.h"
#include "worksheet/maze_png.h"
#include "worksheet/png_chunks.h"

using testing::cells;
using testing::grid_of;

namespace {

std::uint32_t big_endian_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The data of the PNG's IDAT chunks, joined; empty when the chunks do not add up.
std::vector<std::uint8_t> idat_data(std::span<const std::uint8_t> png) {
    std::vector<std::uint8_t> data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = big_endian_at(png, at);
        if (at + 12 + length > png.size()) return {};
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return data;
}

// The raw deflate data of `compressed` inflated in full, with the number of bytes it left unread.
std::optional<std::pair<std::vector<std::uint8_t>, std::size_t>> inflated_raw(std::span<const std::uint8_t> compressed, std::size_t most) {
    std::vector<std::uint8_t> out(most + 1);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    const std::size_t unread = stream.avail_in;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return std::pair{std::move(out), unread};
}

}  // namespace

class png_stream_test : public QObject {
    Q_OBJECT

private slots:
    void zlib_stream_checksums_the_scanlines_data();
    void zlib_stream_checksums_the_scanlines();
    void checksum_of_repeated_copies_data();
    void checksum_of_repeated_copies();
};

void png_stream_test::zlib_stream_checksums_the_scanlines_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<cells>("kind");
    QTest::newRow("5x5") << 5 << 5 << cells::maze;
    QTest::newRow("21x21") << 21 << 21 << cells::maze;
    QTest::newRow("51x51") << 51 << 51 << cells::maze;
    QTest::newRow("5x51") << 5 << 51 << cells::maze;
    QTest::newRow("51x5") << 51 << 5 << cells::maze;
    QTest::newRow("6x8") << 6 << 8 << cells::maze;
    QTest::newRow("51x51 passages, the written rows blank") << 51 << 51 << cells::passages;
    // The maze fills the picture: no white rows above, no unfiltered one below.
    QTest::newRow("1x1 wall, one row and its repeats") << 1 << 1 << cells::walls;
    QTest::newRow("3x1200 walls, no repeats") << 3 << 1200 << cells::walls;
    QTest::newRow("1200x3 walls, runs only above and below") << 1200 << 3 << cells::walls;
}

// The IDAT data is one zlib stream: a valid header, deflate data that inflates to every
// scanline, and zlib's own adler32 of those scanlines right after it, with nothing left over.
void png_stream_test::zlib_stream_checksums_the_scanlines() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(cells, kind);
    worksheet::maze_png_encoder encoder;
    encoder.encode(grid_of(51, 51, cells::maze));  // a checksum owes nothing to the picture before
    const std::vector<std::uint8_t> stream = idat_data(encoder.encode(grid_of(width, height, kind)));
    QVERIFY(stream.size() > 6);

    const unsigned method_and_window = stream[0], flags = stream[1];
    QCOMPARE(method_and_window & 0x0F, 8u);  // deflate
    QVERIFY((method_and_window >> 4) <= 7);  // a window of at most 32 KB
    QCOMPARE((method_and_window << 8 | flags) % 31, 0u);
    QCOMPARE(flags & 0x20, 0u);  // no preset dictionary

    constexpr std::size_t scanlines_bytes = 1200 * (1 + 1200 / 8);
    const auto inflated = inflated_raw(std::span(stream).subspan(2), scanlines_bytes);
    QVERIFY(inflated);
    const auto& [scanlines, unread] = *inflated;
    QCOMPARE(scanlines.size(), scanlines_bytes);
    QCOMPARE(unread, std::size_t{4});
    const uLong adler = adler32_z(adler32_z(0, nullptr, 0), scanlines.data(), scanlines.size());
    QCOMPARE(big_endian_at(stream, stream.size() - 4), static_cast<std::uint32_t>(adler));
}

void png_stream_test::checksum_of_repeated_copies_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("most");
    QTest::newRow("none") << 0 << 1200;
    QTest::newRow("one") << 1 << 1200;
    QTest::newRow("two") << 2 << 1200;
    QTest::newRow("three") << 3 << 1200;
    QTest::newRow("a power of two") << 512 << 1200;
    QTest::newRow("one under a power of two") << 1023 << 1200;
    QTest::newRow("the most, 1200") << 1200 << 1200;
    QTest::newRow("the most, a power of two") << 1024 << 1024;
    QTest::newRow("the most, one over a power of two") << 1025 << 1025;
}

// Against zlib's adler32 over the copies written out, after bytes already summed; the piece is
// all 0xFF so that both sums wrap many times.
void png_stream_test::checksum_of_repeated_copies() {
    QFETCH(int, copies);
    QFETCH(int, most);
    const std::vector<std::uint8_t> before{'I', 'D', 'A', 'T'}, piece(151, 0xFF);
    std::vector<std::uint8_t> whole = before;
    for (int copy = 0; copy < copies; ++copy) whole.insert(whole.end(), piece.begin(), piece.end());

    const worksheet::png::repeated_adler32 repeats(piece, static_cast<std::size_t>(most));
    const uLong start = adler32_z(adler32_z(0, nullptr, 0), before.data(), before.size());
    const uLong expected = adler32_z(adler32_z(0, nullptr, 0), whole.data(), whole.size());
    QCOMPARE(repeats.append_copies(static_cast<std::uint32_t>(start), static_cast<std::size_t>(copies)),
             static_cast<std::uint32_t>(expected));
}

QTEST_APPLESS_MAIN(png_stream_test)
#include "png_stream_test.moc"
