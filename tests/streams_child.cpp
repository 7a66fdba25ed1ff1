// A stand-in for the program's start, run by streams_test with its standard streams taken
// away: the guard, then a file opened as the display connection is, then what the program
// writes to standard output and standard error.
// Usage: streams_child FILE REPORT. Writes the descriptor that FILE got into REPORT.
#include <QApplication>
#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include "app/desktop.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
    app::guard_standard_streams();
    if (argc != 3) return 2;
    // The first file the program opens takes the lowest free descriptor, as the display
    // connection does: a closed standard descriptor would be this one.
    const int file = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file == -1) return 3;

    QApplication application(argc, argv);
    QWidget window;
    const worksheet::desktop_services desktop = app::real_desktop(window);
    desktop.write_line(QStringLiteral("Error: una línea de diagnóstico"));
    qWarning("un aviso de Qt");
    desktop.write_line(QStringLiteral("Error: otra línea"));

    QFile report(QString::fromLocal8Bit(argv[2]));
    if (!report.open(QIODevice::WriteOnly) || report.write(QByteArray::number(file)) < 0) return 4;
    return 0;
}
