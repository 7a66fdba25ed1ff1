// A worksheet opened by a real word processor: LibreOffice turns a 3-page document into a
// PDF of 3 pages that carries the title and every page label.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/recording_desktop.h"
#include "worksheet/worksheet_document.h"

namespace {

QString run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class office_test : public QObject {
    Q_OBJECT

private slots:
    void three_pages_in_libreoffice();
};

void office_test::three_pages_in_libreoffice() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdfinfo.isEmpty() || pdftotext.isEmpty()) {
        QSKIP("LibreOffice or poppler-utils is not installed: the document was not opened");
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    maze::random_engine engine(3);
    std::vector<maze::maze_grid> mazes;
    for (int i = 0; i < 3; ++i) mazes.push_back(maze::generate_maze(51, 51, engine));
    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(mazes, QStringLiteral("¡Ayuda al pingüino!"), desktop.services(),
                                  folder.filePath(QStringLiteral("laberinto.docx")));

    // A profile of its own, so that the conversion neither needs nor touches the user's.
    const QString profile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString();
    run(soffice, {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "laberinto.docx"}, folder.path());
    QVERIFY2(QFileInfo::exists(folder.filePath(QStringLiteral("laberinto.pdf"))), "LibreOffice did not convert the document");

    const QString info = run(pdfinfo, {"laberinto.pdf"}, folder.path());
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    const QString text = run(pdftotext, {"-layout", "laberinto.pdf", "-"}, folder.path());
    QVERIFY(text.contains(QStringLiteral("¡Ayuda al pingüino!")));
    QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    pages.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    QCOMPARE(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        QVERIFY2(pages[page - 1].contains(QStringLiteral("Página %1 de 3").arg(page)), qPrintable(pages[page - 1]));
    }
}

QTEST_GUILESS_MAIN(office_test)
#include "office_test.moc"
