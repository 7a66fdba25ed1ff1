// Properties of generated mazes: shape, classes of cells, a spanning tree of passages, and
// randomness that a wrong carving order or a biased draw would give away.
#include <QTest>

#include <array>
#include <map>
#include <vector>

#include "maze/maze_generator.h"
#include "support/maze_checks.h"

using maze::maze_grid;

namespace {

int passage_count(const maze_grid& grid) {
    int passages = 0;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) passages += grid.at(x, y) == maze::passage;
    }
    return passages;
}

// The carving written as the plain recursion it stands for; the generator must match it draw
// for draw, so a change in when directions are drawn or tested shows up as a different maze.
// A room's order is one draw among the 24, read as a Lehmer code: the draw's first factor picks
// among the four directions, the next among the three left, the last among the two left.
maze_grid reference_maze(int width, int height, maze::random_engine& engine) {
    width = maze::normalised_size(width);
    height = maze::normalised_size(height);
    maze_grid grid(width, height, maze::wall);
    const std::vector<std::pair<int, int>> directions{{0, 2}, {2, 0}, {0, -2}, {-2, 0}};
    auto carve = [&](auto& self, int x, int y) -> void {
        std::uint32_t code = maze::uniform_below(engine, 24);
        std::vector<std::pair<int, int>> left = directions, order;
        for (const std::uint32_t radix : {6, 2, 1}) {
            order.push_back(left[code / radix]);
            left.erase(left.begin() + code / radix);
            code %= radix;
        }
        order.push_back(left.front());
        for (const auto& [dx, dy] : order) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < width && ny >= 0 && ny < height && grid.at(nx, ny) == maze::wall) {
                grid.set(nx, ny, maze::passage);
                grid.set(x + dx / 2, y + dy / 2, maze::passage);
                self(self, nx, ny);
            }
        }
    };
    const int start_x = 1 + 2 * static_cast<int>(maze::uniform_below(engine, static_cast<std::uint32_t>((width - 1) / 2)));
    const int start_y = 1 + 2 * static_cast<int>(maze::uniform_below(engine, static_cast<std::uint32_t>((height - 1) / 2)));
    grid.set(start_x, start_y, maze::passage);
    carve(carve, start_x, start_y);
    grid.set(1, 0, maze::passage);
    grid.set(width - 2, height - 1, maze::passage);
    return grid;
}

// An engine that returns the given results, for draws whose every engine result is chosen.
struct scripted_engine {
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() { return results.at(used++); }
    std::vector<result_type> results;
    std::size_t used = 0;
};

}  // namespace

class maze_test : public QObject {
    Q_OBJECT

private slots:
    void grid_keeps_each_cell_data();
    void grid_keeps_each_cell();
    void structure_data();
    void structure();
    void broken_mazes_are_caught_data();
    void broken_mazes_are_caught();
    void matches_the_recursive_carving_data();
    void matches_the_recursive_carving();
    void all_four_shapes_of_the_smallest_maze_are_equally_likely();
    void all_24_orders_are_equally_likely();
    void uniform_below_draws_again_where_bands_are_unequal();
    void seeds_decide_the_maze();
    void run_engine_gives_fresh_mazes();
};

void maze_test::grid_keeps_each_cell_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fill");
    QTest::newRow("5x5 walls") << 5 << 5 << maze::wall;
    QTest::newRow("51x51 walls, the largest maze") << 51 << 51 << maze::wall;
    QTest::newRow("64x3 walls, a row of one whole word") << 64 << 3 << maze::wall;
    QTest::newRow("65x3 passages, one cell into a second word") << 65 << 3 << maze::passage;
    QTest::newRow("130x2 walls, three words a row") << 130 << 2 << maze::wall;
}

void maze_test::grid_keeps_each_cell() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, fill);
    maze_grid grid(width, height, static_cast<std::uint8_t>(fill));
    QVERIFY(grid.holds_its_cells());
    // Flip a scattered set of cells, the first and last of each row among them.
    const auto flipped = [&](int x, int y) { return x == 0 || x == width - 1 || (x * 7 + y * 3) % 5 == 0; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (flipped(x, y)) grid.set(x, y, static_cast<std::uint8_t>(fill == maze::wall ? maze::passage : maze::wall));
        }
    }
    for (int y = 0; y < height; ++y) {
        const std::span<const std::uint64_t> row = grid.row(y);
        QCOMPARE(row.size(), static_cast<std::size_t>((width + 63) / 64));
        for (int x = 0; x < width; ++x) {
            const int expected = flipped(x, y) ? 1 - fill : fill;
            QVERIFY2(grid.at(x, y) == expected, qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
            QCOMPARE(static_cast<int>(row[static_cast<std::size_t>(x / 64)] >> (x % 64) & 1), expected);
        }
        if (width % 64 != 0) QCOMPARE(row.back() >> (width % 64), std::uint64_t{0});  // nothing past the last cell
    }

    // set_row gives the same grid as the cells set one by one.
    maze_grid copied(width, height, maze::passage);
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) cells[static_cast<std::size_t>(x)] = grid.at(x, y);
        copied.set_row(y, cells.data());
    }
    QCOMPARE(copied, grid);
    copied.set(width - 1, height - 1, static_cast<std::uint8_t>(1 - grid.at(width - 1, height - 1)));
    QVERIFY(copied != grid);
}

void maze_test::structure_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("expected_width");
    QTest::addColumn<int>("expected_height");
    QTest::newRow("5x5, smallest") << 5 << 5 << 5 << 5;
    QTest::newRow("21x21, default") << 21 << 21 << 21 << 21;
    QTest::newRow("6x8 rounds up to 7x9") << 6 << 8 << 7 << 9;
    QTest::newRow("21x51, tall") << 21 << 51 << 21 << 51;
    QTest::newRow("50x50 rounds up to 51x51") << 50 << 50 << 51 << 51;
    QTest::newRow("51x5, wide and flat") << 51 << 5 << 51 << 5;
    QTest::newRow("5x51, narrow and tall") << 5 << 51 << 5 << 51;
    QTest::newRow("51x51, largest") << 51 << 51 << 51 << 51;
}

void maze_test::structure() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, expected_width);
    QFETCH(int, expected_height);
    maze::random_engine engine(static_cast<std::uint64_t>(width * 100 + height));

    for (int round = 0; round < 20; ++round) {
        const maze_grid grid = maze::generate_maze(width, height, engine);
        QCOMPARE(grid.width, expected_width);
        QCOMPARE(grid.height, expected_height);
        const std::optional<std::string> defect = testing::maze_defect(grid, width, height);
        QVERIFY2(!defect, defect ? defect->c_str() : "");
    }
}

void maze_test::broken_mazes_are_caught_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("defect");
    // A 5x5 maze opens three of its four inner connectors; (x, y) is the cell that is flipped.
    QTest::newRow("exit closed") << 3 << 4 << "entrance or exit closed at the cell (3, 4)";
    QTest::newRow("border opened") << 0 << 1 << "border open at the cell (0, 1)";
    QTest::newRow("room closed") << 1 << 1 << "room closed at the cell (1, 1)";
    QTest::newRow("pillar opened") << 2 << 2 << "pillar open at the cell (2, 2)";
}

void maze_test::broken_mazes_are_caught() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, defect);
    maze::random_engine engine(5);
    maze_grid grid = maze::generate_maze(5, 5, engine);
    QVERIFY(!testing::maze_defect(grid, 5, 5));
    grid.set(x, y, grid.at(x, y) == maze::wall ? maze::passage : maze::wall);
    QCOMPARE(QString::fromStdString(testing::maze_defect(grid, 5, 5).value_or("")), defect);

    // Opening the fourth connector makes a loop, one passage cell too many.
    const std::array<std::pair<int, int>, 4> connectors{{{2, 1}, {1, 2}, {3, 2}, {2, 3}}};
    maze_grid looped = maze::generate_maze(5, 5, engine);
    for (const auto& [cx, cy] : connectors) looped.set(cx, cy, maze::passage);
    QVERIFY(testing::maze_defect(looped, 5, 5).value_or("").find("passage cells") != std::string::npos);
}

void maze_test::matches_the_recursive_carving_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("5x5") << 5 << 5;
    QTest::newRow("6x8") << 6 << 8;
    QTest::newRow("21x51") << 21 << 51;
    QTest::newRow("51x51") << 51 << 51;
}

void maze_test::matches_the_recursive_carving() {
    QFETCH(int, width);
    QFETCH(int, height);
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        maze::random_engine engine(seed), reference_engine(seed);
        QVERIFY2(maze::generate_maze(width, height, engine) == reference_maze(width, height, reference_engine),
                 qPrintable(QStringLiteral("seed %1").arg(seed)));
        QCOMPARE(engine(), reference_engine());  // same number of draws
    }
}

void maze_test::all_four_shapes_of_the_smallest_maze_are_equally_likely() {
    // A 5x5 maze's four rooms form a ring of four connectors; the shape is the one left closed.
    const std::array<std::pair<int, int>, 4> connectors{{{2, 1}, {1, 2}, {3, 2}, {2, 3}}};
    std::map<int, int> shapes;
    maze::random_engine engine(20261220);
    constexpr int samples = 40000;
    for (int i = 0; i < samples; ++i) {
        const maze_grid grid = maze::generate_maze(5, 5, engine);
        int closed = -1;
        for (int c = 0; c < 4; ++c) {
            if (grid.at(connectors[c].first, connectors[c].second) == maze::wall) {
                QCOMPARE(closed, -1);  // exactly one connector stays closed
                closed = c;
            }
        }
        QVERIFY(closed >= 0);
        ++shapes[closed];
    }
    QCOMPARE(shapes.size(), std::size_t{4});
    double chi_square = 0;
    for (const auto& [shape, count] : shapes) {
        const double expected = samples / 4.0;
        chi_square += (count - expected) * (count - expected) / expected;
    }
    // Three degrees of freedom: 27.9 is exceeded by chance once in a hundred thousand runs.
    QVERIFY2(chi_square < 27.9, qPrintable(QStringLiteral("chi-square %1").arg(chi_square)));
}

void maze_test::all_24_orders_are_equally_likely() {
    // A room's order is the draw below; each of the 24 must come up equally often.
    maze::random_engine engine(20261221);
    std::array<int, 24> counts{};
    constexpr int samples = 240000;
    for (int i = 0; i < samples; ++i) ++counts.at(maze::uniform_below(engine, 24));
    double chi_square = 0;
    for (const int count : counts) {
        const double expected = samples / 24.0;
        chi_square += (count - expected) * (count - expected) / expected;
    }
    // 23 degrees of freedom: 64.0 is exceeded by chance once in a hundred thousand runs.
    QVERIFY2(chi_square < 64.0, qPrintable(QStringLiteral("chi-square %1").arg(chi_square)));
}

void maze_test::uniform_below_draws_again_where_bands_are_unequal() {
    // For n = 24 the upper 32 bits x of a result are rejected when x * 24 mod 2^32 < 2^32 mod 24
    // = 16: x = 0 (product 0) and x = 178956971 (product 2^32 + 8) are, x = 2^32 - 1 is not and
    // gives 23. A draw by modulo or by a plain multiply would stop at the first result.
    scripted_engine engine{{0, std::uint64_t{178956971} << 32, ~std::uint64_t{0}}};
    QCOMPARE(maze::uniform_below(engine, 24), 23U);
    QCOMPARE(engine.used, std::size_t{3});

    // The lowest accepted x of the first band, and a draw from one value, which takes any result.
    scripted_engine first_band{{std::uint64_t{1} << 32}};
    QCOMPARE(maze::uniform_below(first_band, 24), 0U);
    scripted_engine single{{0}};
    QCOMPARE(maze::uniform_below(single, 1), 0U);
    QCOMPARE(single.used, std::size_t{1});
}

void maze_test::seeds_decide_the_maze() {
    maze::random_engine first(7), same(7), other(8);
    const maze_grid maze_a = maze::generate_maze(21, 21, first);
    QCOMPARE(maze::generate_maze(21, 21, same), maze_a);
    QVERIFY(maze::generate_maze(21, 21, other) != maze_a);
    QVERIFY(maze::generate_maze(21, 21, first) != maze_a);  // the engine moves on
}

void maze_test::run_engine_gives_fresh_mazes() {
    const maze_grid maze_a = maze::generate_maze(21, 21);
    const maze_grid maze_b = maze::generate_maze(21, 21);
    QVERIFY(maze_a != maze_b);
    QCOMPARE(passage_count(maze_a), 201);
}

QTEST_APPLESS_MAIN(maze_test)
#include "maze_test.moc"
