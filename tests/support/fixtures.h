// Small fixtures that several tests share: fixed mazes and whole-file reads and writes.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "maze/maze_generator.h"

namespace testing {

// `count` mazes of `width` x `height` from a seed fixed by `count`: the same on every run.
std::vector<maze::maze_grid> some_mazes(int count, int width = 21, int height = 21);

// The whole file at `path`; empty when it cannot be read.
QByteArray file_bytes(const QString& path);

// Replaces the file at `path` with `bytes`; false when that fails.
bool write_file(const QString& path, const QByteArray& bytes);

}  // namespace testing
