// The maze's PNG, encoded from the maze, against the picture drawn by maze_image: Qt's own reader
// must find the same pixels, palette, size and resolution, whatever the encoder drew before.
#include <QImage>
#include <QTest>

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include "support/fixtures.h"
#include "support/grid_kinds.h"
#include "support/maze_image.h"
#include "worksheet/maze_picture.h"
#include "worksheet/maze_png.h"

using maze::maze_grid;
using testing::cells;
using testing::grid_of;

namespace {

// The view only borrows the bytes, so `png` has to stay alive until fromData returns. Naming the
// format holds Qt to its PNG reader, and bytes it cannot read give a null image.
QImage decoded(std::span<const std::uint8_t> png) {
    return QImage::fromData(QByteArrayView(png.data(), static_cast<qsizetype>(png.size())), "PNG");
}

// Where `image` first differs from `expected`, or nothing when every pixel agrees.
std::optional<QString> first_difference(const QImage& image, const QImage& expected) {
    // Both sides go to one format, so that an indexed pixel and a direct one compare as colours
    // rather than as stored values. The loops run over the size of `expected`;
    // same_picture_as_drawn compares the size with QCOMPARE before it calls this.
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Colours are printed in base 16 with their alpha, so silver found where white
                // belongs reads "is ffc0c0c0, not ffffffff".
                return QStringLiteral("pixel (%1, %2) is %3, not %4").arg(x).arg(y).arg(a.pixel(x, y), 0, 16).arg(b.pixel(x, y), 0, 16);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Qt Test runs each slot once per row of the `_data` slot named after it. The first pair compares
// whole pictures with a second drawing, the second checks refusals, and the third works out the
// geometry by itself and samples one pixel per cell.
class picture_test : public QObject {
    Q_OBJECT

private slots:
    void same_picture_as_drawn_data();
    void same_picture_as_drawn();
    void grids_that_cannot_be_drawn_data();
    void grids_that_cannot_be_drawn();
    void picture_shows_the_maze_data();
    void picture_shows_the_maze();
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
    // The longer side sets the cell: 1200 / 200 = 6 pixels, so 150 rows fill 900 and leave 150
    // blank scanlines above and below.
    QTest::newRow("200x150, scattered walls over four words a row") << 200 << 150 << cells::scattered;
    // One-pixel cells: every scanline is distinct, and the last pixel of a row is drawn.
    QTest::newRow("1200x3 walls, one pixel a cell") << 1200 << 3 << cells::walls;
    // The maze is three pixels wide, from column 598 to 600, so it crosses a byte boundary of the
    // one-bit scanline: 598 and 599 end one byte and 600 begins the next.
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
    // The order matters as well as the colours: index 0 is white and index 1 silver.
    QCOMPARE(image.colorTable(), (QList<QRgb>{qRgb(255, 255, 255), qRgb(192, 192, 192)}));
    // 150 / 0.0254 is 5905.5 pixels a metre, and PNG stores a whole number.
    QCOMPARE(image.dotsPerMeterX(), 5906);  // 150 dpi
    QCOMPARE(image.dotsPerMeterY(), 5906);
    const std::optional<QString> difference = first_difference(image, expected);
    QVERIFY2(!difference, qPrintable(difference.value_or(QString())));

    // An encoder that has drawn other mazes first leaves nothing of them in this one.
    worksheet::maze_png_encoder fresh, used;
    // Three unlike pictures come first: walls with a margin around them, cells one pixel high, and
    // a maze of large cells. State kept from one of them would show up in the next encoding.
    used.encode(maze_grid(51, 51, maze::wall));
    used.encode(grid_of(7, 1200, cells::walls));
    used.encode(testing::some_mazes(1, 5, 5).front());
    const std::span<const std::uint8_t> again = used.encode(grid);
    // `png` came from render_maze_picture, so this also holds the free function and a reused
    // encoder to the same bytes.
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
    // Here the grid agrees with its storage, but 1200 / 1201 is 0, which leaves no whole pixel for
    // a cell.
    QTest::newRow("wider than the picture") << 1201 << 1 << 1201 << 1
                                            << QStringLiteral("no se puede dibujar un laberinto de 1201x1 celdas");
}

void picture_test::grids_that_cannot_be_drawn() {
    QFETCH(int, made_width);
    QFETCH(int, made_height);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    // The constructor sizes the storage from the made dimensions. Overwriting the two fields
    // afterwards changes only what the grid claims to be, as in the row made 5x5 that then says
    // 65x5.
    maze_grid grid(made_width, made_height, maze::wall);
    grid.width = width;
    grid.height = height;

    worksheet::maze_png_encoder encoder;
    const maze_grid good = testing::some_mazes(1, 21, 21).front();
    const std::span<const std::uint8_t> before = encoder.encode(good);
    // Copied at once, so that the last comparison does not depend on what later calls do with the
    // memory behind the span.
    const QByteArray good_png(reinterpret_cast<const char*>(before.data()), static_cast<qsizetype>(before.size()));
    // The encoder, the free function and the tests' own drawing must all refuse the grid with the
    // same exception type and the same text.
    for (const auto& encode : {std::function<void()>([&] { encoder.encode(grid); }),
                               std::function<void()>([&] { worksheet::render_maze_picture(grid); }),
                               std::function<void()>([&] { testing::maze_image(grid); })}) {
        try {
            encode();
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test too.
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

    // For 21x51 the cell is 1200 / 51 = 23 pixels. The maze then measures 483 by 1173, which gives
    // left = 358 and top = 13.
    const int cell = 1200 / std::max(width, height);
    const int left = (1200 - cell * width) / 2, top = (1200 - cell * height) / 2;
    // An odd remainder cannot be halved evenly: with 717 spare pixels the left margin is 358 and
    // the right one 359.
    QVERIFY(std::abs(left - (1200 - cell * width - left)) <= 1);  // centred
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb expected = grid.at(x, y) == maze::wall ? silver : white;
            // The middle of the cell is sampled, 11 pixels in for a cell of 23, so this loop says
            // nothing about the exact cell edges.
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
    // At 5x5 the cells are 240 pixels and fill the picture, so the first pixel belongs to the
    // corner wall. At 51x5 the maze is 1173 pixels wide, and the same pixel lies in the white
    // margin.
    QCOMPARE(image.pixel(0, 0), cell * width == 1200 && cell * height == 1200 ? silver : white);
}

// QImage decodes without an application object, so none is created.
QTEST_APPLESS_MAIN(picture_test)
#include "picture_test.moc"
