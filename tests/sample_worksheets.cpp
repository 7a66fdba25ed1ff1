// Writes a few worksheets on purpose for the document checks that CI runs on them:
//   sample_worksheets FOLDER
// One of 3 pages with the default title, one whose title has every kind of text the writer
// must encode, one with a Hebrew title, and the smallest and largest maze sizes (six pages of
// the smallest, whose pictures repeat and are shared). Prints each path; exits 1 on failure.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "support/fixtures.h"
#include "support/recording_desktop.h"
#include "worksheet/worksheet_document.h"

namespace {

struct sample {
    const char* file;
    QString title;
    int pages;
    int size;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: sample_worksheets FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) return 1;
    const sample samples[] = {
        {"tres-paginas.docx", QStringLiteral("Ayuda al pez a llegar al agua"), 3, 21},
        {"titulo-especial.docx", QStringLiteral("¡Tom & Jerry <b>\"'</b>!\tÍñigo 🐟 \x01 línea\nsiguiente"), 2, 21},
        {"titulo-hebreo.docx", QStringLiteral("מבוך לילדים!"), 1, 21},
        {"mas-pequeno.docx", QStringLiteral("Cinco por cinco"), 6, 5},
        {"mas-grande.docx", QStringLiteral("Cincuenta y uno"), 2, 51},
    };
    for (const sample& s : samples) {
        const QString path = folder.filePath(QLatin1String(s.file));
        testing::recording_desktop desktop;
        worksheet::save_mazes_to_word(testing::some_mazes(s.pages, s.size, s.size), s.title, desktop.services(), path);
        if (!desktop.lines().isEmpty() || !QFile::exists(path)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(desktop.events.join(u'\n')));
            return 1;
        }
        std::puts(qPrintable(path));
    }
    return 0;
}
