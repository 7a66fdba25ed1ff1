#include "worksheet/maze_picture.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace worksheet {

QImage maze_image(const maze::maze_grid& maze) {
    const bool drawable = maze.width > 0 && maze.height > 0 && maze.width <= picture_pixels &&
                          maze.height <= picture_pixels &&
                          maze.cells.size() == static_cast<std::size_t>(maze.width) * static_cast<std::size_t>(maze.height);
    if (!drawable) {
        throw std::invalid_argument("no se puede dibujar un laberinto de " + std::to_string(maze.width) + "x" +
                                    std::to_string(maze.height) + " celdas");
    }
    QImage image(picture_pixels, picture_pixels, QImage::Format_Mono);
    if (image.isNull()) throw std::bad_alloc();
    image.setColorTable({passage_colour, wall_colour});
    constexpr int dots_per_metre = 5906;  // 150 dpi
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    image.fill(0);

    const int cell = picture_pixels / std::max(maze.width, maze.height);
    const int left = (picture_pixels - cell * maze.width) / 2;
    const int top = (picture_pixels - cell * maze.height) / 2;
    const auto bytes_per_line = static_cast<std::size_t>(image.bytesPerLine());

    // Each row of cells is one scanline repeated `cell` times: build it once, copy it down.
    for (int y = 0; y < maze.height; ++y) {
        uchar* first = image.scanLine(top + y * cell);
        for (int x = 0; x < maze.width; ++x) {
            if (maze.at(x, y) != maze::wall) continue;
            for (int px = left + x * cell; px < left + (x + 1) * cell; ++px) {
                first[px >> 3] |= static_cast<uchar>(0x80 >> (px & 7));  // Format_Mono: most significant bit first
            }
        }
        for (int row = 1; row < cell; ++row) std::memcpy(image.scanLine(top + y * cell + row), first, bytes_per_line);
    }
    return image;
}

QByteArray render_maze_picture(const maze::maze_grid& maze) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(maze_image(maze))) {
        throw std::runtime_error("no se pudo codificar la imagen del laberinto: " + writer.errorString().toStdString());
    }
    return png;
}

}  // namespace worksheet
