// Properties of generated mazes: shape, classes of cells, a spanning tree of passages, and
// randomness that a wrong carving order or a biased draw would give away.
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <queue>

#include "maze/maze_generator.h"

using maze::maze_grid;

namespace {

int passage_count(const maze_grid& grid) {
    return static_cast<int>(std::count(grid.cells.begin(), grid.cells.end(), maze::passage));
}

// Passage cells reachable from the entrance, and the number of adjacent passage pairs.
struct passage_graph {
    int reachable = 0;
    int edges = 0;
    bool exit_reached = false;
};

passage_graph explore_from_entrance(const maze_grid& grid) {
    passage_graph graph;
    std::vector<bool> seen(grid.cells.size(), false);
    std::queue<std::pair<int, int>> queue;
    queue.push({1, 0});
    seen[1] = true;
    const std::array<std::pair<int, int>, 4> neighbours{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop();
        ++graph.reachable;
        graph.exit_reached |= (x == grid.width - 2 && y == grid.height - 1);
        for (const auto& [dx, dy] : neighbours) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height || grid.at(nx, ny) != maze::passage) continue;
            if (dx > 0 || dy > 0) ++graph.edges;  // count each pair once
            if (!seen[static_cast<std::size_t>(ny * grid.width + nx)]) {
                seen[static_cast<std::size_t>(ny * grid.width + nx)] = true;
                queue.push({nx, ny});
            }
        }
    }
    return graph;
}

// The carving written as the plain recursion it stands for; the generator must match it draw
// for draw, so a change in when directions are shuffled or tested shows up as a different maze.
maze_grid reference_maze(int width, int height, std::mt19937_64& engine) {
    width = maze::normalised_size(width);
    height = maze::normalised_size(height);
    maze_grid grid(width, height, maze::wall);
    const std::array<std::pair<int, int>, 4> directions{{{0, 2}, {2, 0}, {0, -2}, {-2, 0}}};
    auto carve = [&](auto& self, int x, int y) -> void {
        auto order = directions;
        std::shuffle(order.begin(), order.end(), engine);
        for (const auto& [dx, dy] : order) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < width && ny >= 0 && ny < height && grid.at(nx, ny) == maze::wall) {
                grid.set(nx, ny, maze::passage);
                grid.set(x + dx / 2, y + dy / 2, maze::passage);
                self(self, nx, ny);
            }
        }
    };
    std::uniform_int_distribution<int> column(0, (width - 3) / 2);
    const int start_x = 1 + 2 * column(engine);
    std::uniform_int_distribution<int> row(0, (height - 3) / 2);
    const int start_y = 1 + 2 * row(engine);
    grid.set(start_x, start_y, maze::passage);
    carve(carve, start_x, start_y);
    grid.set(1, 0, maze::passage);
    grid.set(width - 2, height - 1, maze::passage);
    return grid;
}

}  // namespace

class maze_test : public QObject {
    Q_OBJECT

private slots:
    void structure_data();
    void structure();
    void matches_the_recursive_carving_data();
    void matches_the_recursive_carving();
    void all_four_shapes_of_the_smallest_maze_are_equally_likely();
    void seeds_decide_the_maze();
    void run_engine_gives_fresh_mazes();
};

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
    std::mt19937_64 engine(static_cast<std::uint64_t>(width * 100 + height));

    for (int round = 0; round < 20; ++round) {
        const maze_grid grid = maze::generate_maze(width, height, engine);
        QCOMPARE(grid.width, expected_width);
        QCOMPARE(grid.height, expected_height);
        QCOMPARE(grid.cells.size(), static_cast<std::size_t>(expected_width * expected_height));

        for (int y = 0; y < grid.height; ++y) {
            for (int x = 0; x < grid.width; ++x) {
                const bool border = x == 0 || y == 0 || x == grid.width - 1 || y == grid.height - 1;
                const bool entrance = x == 1 && y == 0;
                const bool exit = x == grid.width - 2 && y == grid.height - 1;
                const auto where = qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y));
                if (entrance || exit) {
                    QVERIFY2(grid.at(x, y) == maze::passage, where);
                } else if (border) {
                    QVERIFY2(grid.at(x, y) == maze::wall, where);
                } else if (x % 2 == 1 && y % 2 == 1) {
                    QVERIFY2(grid.at(x, y) == maze::passage, where);  // room
                } else if (x % 2 == 0 && y % 2 == 0) {
                    QVERIFY2(grid.at(x, y) == maze::wall, where);  // pillar
                }
            }
        }

        const int rooms = ((grid.width - 1) / 2) * ((grid.height - 1) / 2);
        const int cells = passage_count(grid);
        QCOMPARE(cells, 2 * rooms + 1);
        const passage_graph graph = explore_from_entrance(grid);
        QCOMPARE(graph.reachable, cells);  // connected
        QCOMPARE(graph.edges, cells - 1);  // connected with V - 1 edges: a tree, no loop
        QVERIFY(graph.exit_reached);
    }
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
        std::mt19937_64 engine(seed), reference_engine(seed);
        QVERIFY2(maze::generate_maze(width, height, engine) == reference_maze(width, height, reference_engine),
                 qPrintable(QStringLiteral("seed %1").arg(seed)));
        QCOMPARE(engine(), reference_engine());  // same number of draws
    }
}

void maze_test::all_four_shapes_of_the_smallest_maze_are_equally_likely() {
    // A 5x5 maze's four rooms form a ring of four connectors; the shape is the one left closed.
    const std::array<std::pair<int, int>, 4> connectors{{{2, 1}, {1, 2}, {3, 2}, {2, 3}}};
    std::map<int, int> shapes;
    std::mt19937_64 engine(20261220);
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

void maze_test::seeds_decide_the_maze() {
    std::mt19937_64 first(7), same(7), other(8);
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
