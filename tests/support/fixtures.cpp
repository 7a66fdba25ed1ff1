/*
 * Builds repeatable mazes from a seeded random engine and moves whole files between disk and
 * memory.
 */
#include "fixtures.h"

#include <QFile>

namespace testing {

std::vector<maze::maze_grid> some_mazes(int count, int width, int height) {
    maze::random_engine engine(static_cast<std::uint64_t>(count));
    std::vector<maze::maze_grid> mazes;
    // One engine serves the whole loop, so each maze carries on the random sequence where the last
    // one stopped.
    for (int i = 0; i < count; ++i) mazes.push_back(maze::generate_maze(width, height, engine));
    return mazes;
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace testing
