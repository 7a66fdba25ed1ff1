// A stand-in for the program, run by streams_test in a child process with its standard streams
// or its limits changed: the start's guard, then one thing the program does.
// Usage:
//   streams_child start FILE REPORT  a file opened as the display connection is, then lines to
//                                    standard output and standard error; writes the descriptor
//                                    that FILE got into REPORT
//   streams_child held REPORT        8 more lines than may wait to standard output ("Error:
//                                    línea 1" and on), then the event loop: each turn of a 10 ms
//                                    timer adds a "t" to REPORT, until standard input ends; then
//                                    the program's own ending
//   streams_child save PATH          a worksheet of 40 large pages saved to PATH; then what the
//                                    save asked of the desktop, one request a line
#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "app/desktop.h"
#include "app/standard_streams.h"
#include "support/fixtures.h"
#include "support/recording_desktop.h"
#include "worksheet/worksheet_document.h"

namespace {

int start(int argc, char** argv, const char* file_path, const QString& report_path) {
    // The first file the program opens takes the lowest free descriptor, as the display
    // connection does: a closed standard descriptor would be this one.
    const int file = ::open(file_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file == -1) return 3;

    QApplication application(argc, argv);
    QWidget window;
    const worksheet::desktop_services desktop = app::real_desktop(window);
    desktop.write_line(QStringLiteral("Error: una línea de diagnóstico"));
    qWarning("un aviso de Qt");
    desktop.write_line(QStringLiteral("Error: otra línea"));

    QFile report(report_path);
    if (!report.open(QIODevice::WriteOnly) || report.write(QByteArray::number(file)) < 0) return 4;
    app::finish_diagnostic_lines(std::chrono::milliseconds(250));
    return 0;
}

int held(int argc, char** argv, const QString& report_path) {
    QApplication application(argc, argv);
    QFile report(report_path);
    if (!report.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 4;
    for (int line = 1; line <= app::pending_line_limit + 8; ++line) {
        app::write_diagnostic_line(QStringLiteral("Error: línea %1").arg(line));
    }

    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, &report, [&report] { report.write("t"); });
    turns.start(10);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    const int status = QApplication::exec();
    app::finish_diagnostic_lines(std::chrono::milliseconds(250));
    return status;
}

int save(const QString& path) {
    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(testing::some_mazes(40, 51, 51), QStringLiteral("Grande"), desktop.services(), path);
    std::fputs(qPrintable(desktop.events.join(u'\n') + u'\n'), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::guard_standard_streams();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "start" && argc == 4) return start(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]));
    if (mode == "held" && argc == 3) return held(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "save" && argc == 3) return save(QString::fromLocal8Bit(argv[2]));
    return 2;
}
