// One whole worksheet of N pages of 51x51 (default 10,000), for measuring peak memory from
// outside: /usr/bin/time -v build-bench/bench/worksheet_memory 10000 [kept.docx]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "maze/maze_generator.h"
#include "worksheet/worksheet_document.h"

// Generates all the mazes into one vector and only then saves them as a single document, so the
// process's peak memory includes every grid at once as well as what the save itself needs.
int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir folder;
    // The temporary folder goes with its contents when main returns; only a path given as the
    // second argument leaves the document behind.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("laberinto.docx"));
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {},
                                      [](const QString& line) { std::puts(qPrintable(line)); }};
    QElapsedTimer timer;
    timer.start();
    std::vector<maze::maze_grid> mazes;
    // Reserving up front keeps the vector from regrowing, which would briefly hold two buffers and
    // raise the measured peak.
    mazes.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) mazes.push_back(maze::generate_maze(51, 51));
    worksheet::save_mazes_to_word(mazes, QStringLiteral("Ayuda al pez a llegar al agua"), quiet, path);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%d pages: %.0f ms (%.3f ms a page), %.0f bytes a page\n", pages, ms, ms / pages,
                static_cast<double>(QFileInfo(path).size()) / pages);
    return 0;
}
