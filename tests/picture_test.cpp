// The maze's PNG, encoded from the maze, against the picture drawn by maze_image: Qt's own reader
// must find the same pixels, palette, size and resolution, whatever the encoder drew before; and
// zlib must find the stream in IDAT whole, with the checksum of every scanline.
#include <QImage>
#include <QTest>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/fixtures.h"
#include "support/maze_image.h"
#include "worksheet/maze_picture.h"
#include "worksheet/maze_png.h"
#include "worksheet/png_chunks.h"

using maze::maze_grid;

namespace {

enum class cells { maze, walls, passages, scattered };

maze_grid grid_of(int width, int height, cells kind) {
    switch (kind) {
    case cells::walls: return maze_grid(width, height, maze::wall);
    case cells::passages: return maze_grid(width, height, maze::passage);
    case cells::scattered: {
        // Runs of walls of every length that start and end anywhere in a row's words.
        maze_grid grid(width, height, maze::passage);
        maze::random_engine engine(static_cast<std::uint64_t>(width * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) grid.set(x, y, static_cast<std::uint8_t>(engine() >> 63));
        }
        return grid;
    }
    case cells::maze: break;
    }
    return testing::some_mazes(1, width, height).front();
}

QImage decoded(std::span<const std::uint8_t> png) {
    return QImage::fromData(QByteArrayView(png.data(), static_cast<qsizetype>(png.size())), "PNG");
}

// Where `image` first differs from `expected`, or nothing when every pixel agrees.
std::optional<QString> first_difference(const QImage& image, const QImage& expected) {
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return QStringLiteral("pixel (%1, %2) is %3, not %4").arg(x).arg(y).arg(a.pixel(x, y), 0, 16).arg(b.pixel(x, y), 0, 16);
            }
        }
    }
    return std::nullopt;
}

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

Q_DECLARE_METATYPE(cells)

class picture_test : public QObject {
    Q_OBJECT

private slots:
    void same_picture_as_drawn_data();
    void same_picture_as_drawn();
    void grids_that_cannot_be_drawn_data();
    void grids_that_cannot_be_drawn();
    void picture_shows_the_maze_data();
    void picture_shows_the_maze();
    void zlib_stream_checksums_the_scanlines_data();
    void zlib_stream_checksums_the_scanlines();
    void checksum_of_repeated_copies_data();
    void checksum_of_repeated_copies();
};

void picture_test::same_picture_as_drawn_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<cells>("kind");
    QTest::newRow("5x5, smallest") << 5 << 5 << cells::maze;
    QTest::newRow("6x8, drawn 7x9") << 6 << 8 << cells::maze;
    QTest::newRow("21x21, default") << 21 << 21 << cells::maze;
    QTest::newRow("21x51, tall") << 21 << 51 << cells::maze;
    QTest::newRow("51x5, wide and flat") << 51 << 5 << cells::maze;
    QTest::newRow("51x51, largest") << 51 << 51 << cells::maze;
    QTest::newRow("51x51, all walls") << 51 << 51 << cells::walls;
    QTest::newRow("51x51, all passages") << 51 << 51 << cells::passages;
    QTest::newRow("5x51, all walls") << 5 << 51 << cells::walls;
    QTest::newRow("51x51, scattered walls") << 51 << 51 << cells::scattered;
    QTest::newRow("200x150, scattered walls over four words a row") << 200 << 150 << cells::scattered;
    // One-pixel cells: every scanline is distinct, and the last pixel of a row is drawn.
    QTest::newRow("1200x3 walls, one pixel a cell") << 1200 << 3 << cells::walls;
    QTest::newRow("3x1200 walls, one pixel a cell") << 3 << 1200 << cells::walls;
}

void picture_test::same_picture_as_drawn() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(cells, kind);
    const maze_grid grid = grid_of(width, height, kind);
    const QImage expected = testing::maze_image(grid);

    const QByteArray png = worksheet::render_maze_picture(grid);
    const QImage image = QImage::fromData(png, "PNG");
    QCOMPARE(image.size(), QSize(1200, 1200));
    QCOMPARE(image.depth(), 1);
    QCOMPARE(image.colorTable(), (QList<QRgb>{qRgb(255, 255, 255), qRgb(192, 192, 192)}));
    QCOMPARE(image.dotsPerMeterX(), 5906);  // 150 dpi
    QCOMPARE(image.dotsPerMeterY(), 5906);
    const std::optional<QString> difference = first_difference(image, expected);
    QVERIFY2(!difference, qPrintable(difference.value_or(QString())));

    // An encoder that has drawn other mazes first leaves nothing of them in this one.
    worksheet::maze_png_encoder fresh, used;
    used.encode(maze_grid(51, 51, maze::wall));
    used.encode(grid_of(7, 1200, cells::walls));
    used.encode(testing::some_mazes(1, 5, 5).front());
    const std::span<const std::uint8_t> again = used.encode(grid);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(again.data()), static_cast<qsizetype>(again.size())), png);
    QVERIFY(!first_difference(decoded(fresh.encode(grid)), expected));
}

void picture_test::grids_that_cannot_be_drawn_data() {
    // A grid made `made_width` x `made_height`, then given `width` and `height`.
    QTest::addColumn<int>("made_width");
    QTest::addColumn<int>("made_height");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("message");
    QTest::newRow("no cells") << 0 << 0 << 0 << 0 << QStringLiteral("no se puede dibujar un laberinto de 0x0 celdas");
    QTest::newRow("rows widened past their words") << 5 << 5 << 65 << 5
                                                   << QStringLiteral("no se puede dibujar un laberinto de 65x5 celdas");
    QTest::newRow("one row more than held") << 5 << 5 << 5 << 6 << QStringLiteral("no se puede dibujar un laberinto de 5x6 celdas");
    QTest::newRow("negative width") << 5 << 5 << -5 << 5 << QStringLiteral("no se puede dibujar un laberinto de -5x5 celdas");
    QTest::newRow("wider than the picture") << 1201 << 1 << 1201 << 1
                                            << QStringLiteral("no se puede dibujar un laberinto de 1201x1 celdas");
}

void picture_test::grids_that_cannot_be_drawn() {
    QFETCH(int, made_width);
    QFETCH(int, made_height);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    maze_grid grid(made_width, made_height, maze::wall);
    grid.width = width;
    grid.height = height;

    worksheet::maze_png_encoder encoder;
    const maze_grid good = testing::some_mazes(1, 21, 21).front();
    const std::span<const std::uint8_t> before = encoder.encode(good);
    const QByteArray good_png(reinterpret_cast<const char*>(before.data()), static_cast<qsizetype>(before.size()));
    for (const auto& encode : {std::function<void()>([&] { encoder.encode(grid); }),
                               std::function<void()>([&] { worksheet::render_maze_picture(grid); }),
                               std::function<void()>([&] { testing::maze_image(grid); })}) {
        try {
            encode();
            QFAIL("the grid was drawn");
        } catch (const std::invalid_argument& failure) {
            QCOMPARE(QString::fromStdString(failure.what()), message);
        }
    }
    // The refusal leaves the encoder as it was.
    const std::span<const std::uint8_t> after = encoder.encode(good);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(after.data()), static_cast<qsizetype>(after.size())), good_png);
}

void picture_test::picture_shows_the_maze_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("5x5") << 5 << 5;
    QTest::newRow("21x51") << 21 << 51;
    QTest::newRow("51x5") << 51 << 5;
    QTest::newRow("51x51") << 51 << 51;
}

void picture_test::picture_shows_the_maze() {
    QFETCH(int, width);
    QFETCH(int, height);
    const maze::maze_grid grid = testing::some_mazes(1, width, height).front();
    const QImage image = QImage::fromData(worksheet::render_maze_picture(grid), "PNG");
    QCOMPARE(image.size(), QSize(1200, 1200));
    QCOMPARE(image.depth(), 1);
    QCOMPARE(image.dotsPerMeterX(), 5906);  // 150 dpi
    const QRgb silver = qRgb(192, 192, 192), white = qRgb(255, 255, 255);
    QCOMPARE(image.colorTable(), (QList<QRgb>{white, silver}));

    const int cell = 1200 / std::max(width, height);
    const int left = (1200 - cell * width) / 2, top = (1200 - cell * height) / 2;
    QVERIFY(std::abs(left - (1200 - cell * width - left)) <= 1);  // centred
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb expected = grid.at(x, y) == maze::wall ? silver : white;
            const QPoint centre(left + x * cell + cell / 2, top + y * cell + cell / 2);
            QVERIFY2(image.pixel(centre) == expected, qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
        }
    }
    // The entrance is a gap in the top wall over the second column, the exit one in the bottom
    // wall over the second column from the right; the corners beside them are wall.
    const auto pixel_of = [&](int x, int y) { return image.pixel(left + x * cell + cell / 2, top + y * cell + cell / 2); };
    QCOMPARE(pixel_of(1, 0), white);
    QCOMPARE(pixel_of(0, 0), silver);
    QCOMPARE(pixel_of(width - 2, height - 1), white);
    QCOMPARE(pixel_of(width - 1, height - 1), silver);
    QCOMPARE(image.pixel(0, 0), cell * width == 1200 && cell * height == 1200 ? silver : white);
}

void picture_test::zlib_stream_checksums_the_scanlines_data() {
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
void picture_test::zlib_stream_checksums_the_scanlines() {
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

void picture_test::checksum_of_repeated_copies_data() {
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
void picture_test::checksum_of_repeated_copies() {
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

QTEST_APPLESS_MAIN(picture_test)
#include "picture_test.moc"
