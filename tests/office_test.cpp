// Worksheets opened by a real word processor: LibreOffice lays a document of N pages out on N
// pages, each with its label and its one maze picture, also with the longest title the window
// accepts (and one character more) in the widest letters, a script without spaces and emoji.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/generation_request.h"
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

// `count` characters of `pattern` repeated; a space that would end it becomes the pattern's
// first character, so that the title needs no trimming.
QString title_of(qsizetype count, const QString& pattern) {
    QString title = pattern.repeated(count / pattern.size() + 1).left(count);
    if (title.endsWith(u' ')) title.back() = pattern.front();
    return title;
}

// Pictures per page of the PDF `pdf_list` describes (the output of pdfimages -list).
QList<int> pictures_per_page(const QString& pdf_list, int pages) {
    QList<int> pictures(pages, 0);
    // After two header lines, each line is "page num type ...".
    for (const QString& line : pdf_list.split(u'\n').mid(2)) {
        const QStringList columns = line.simplified().split(u' ');
        if (columns.size() < 3 || columns[2] != QLatin1String("image")) continue;
        const int page = columns[0].toInt();
        if (page >= 1 && page <= pages) ++pictures[page - 1];
    }
    return pictures;
}

}  // namespace

class office_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_in_libreoffice_data();
    void pages_in_libreoffice();

private:
    QString soffice_, pdfinfo_, pdftotext_, pdfimages_;
    QTemporaryDir profile_;  // one LibreOffice profile for every row: its first start is the slow one
};

void office_test::initTestCase() {
    soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    pdfinfo_ = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    pdftotext_ = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    pdfimages_ = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (soffice_.isEmpty() || pdfinfo_.isEmpty() || pdftotext_.isEmpty() || pdfimages_.isEmpty()) {
        QSKIP("LibreOffice or poppler-utils is not installed: the document was not opened");
    }
    QVERIFY(profile_.isValid());
}

void office_test::pages_in_libreoffice_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("title_is_text");  // whether page 1's text shows the title as one line

    QTest::newRow("three pages") << QStringLiteral("¡Ayuda al pingüino!") << 3 << true;
    // At the limit and one over, which the window refuses: what is left over is the margin.
    const qsizetype limit = app::max_title_characters;
    const struct {
        const char* name;
        QString pattern;
    } kinds[] = {
        {"capital W's", QStringLiteral("W")},
        // Each word just over half a line: one word a line, the most lines for the characters.
        {"words of W's half a line long", QStringLiteral("WWWWWWWWWWWWWW ")},
        {"Chinese, without spaces", QStringLiteral("帮助小鱼找到水迷宫练习")},
        {"emoji", QStringLiteral("🐟🐠🐬🐳🦈")},
    };
    for (const auto& kind : kinds) {
        for (const qsizetype length : {limit, limit + 1}) {
            const QString name = QStringLiteral("%1, %2").arg(QLatin1String(kind.name)).arg(length);
            QTest::newRow(qPrintable(name)) << title_of(length, kind.pattern) << 2 << false;
        }
    }
}

void office_test::pages_in_libreoffice() {
    QFETCH(QString, title);
    QFETCH(int, pages);
    QFETCH(bool, title_is_text);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    maze::random_engine engine(3);
    std::vector<maze::maze_grid> mazes;
    for (int i = 0; i < pages; ++i) mazes.push_back(maze::generate_maze(51, 51, engine));
    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(mazes, title, desktop.services(), folder.filePath(QStringLiteral("laberinto.docx")));

    // A profile of the test's own, so that the conversion neither needs nor touches the user's.
    const QString profile = QUrl::fromLocalFile(profile_.path()).toString();
    run(soffice_, {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "laberinto.docx"}, folder.path());
    QVERIFY2(QFileInfo::exists(folder.filePath(QStringLiteral("laberinto.pdf"))), "LibreOffice did not convert the document");

    const QString info = run(pdfinfo_, {"laberinto.pdf"}, folder.path());
    QCOMPARE(QRegularExpression(QStringLiteral("\\nPages:\\s+(\\d+)\\n")).match(info).captured(1).toInt(), pages);
    const QString text = run(pdftotext_, {"-layout", "laberinto.pdf", "-"}, folder.path());
    if (title_is_text) QVERIFY(text.contains(title));
    QStringList page_texts = text.split(u'\f', Qt::SkipEmptyParts);
    page_texts.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
    QCOMPARE(page_texts.size(), pages);
    for (int page = 1; page <= pages; ++page) {
        QVERIFY2(page_texts[page - 1].contains(QStringLiteral("Página %1 de %2").arg(page).arg(pages)),
                 qPrintable(page_texts[page - 1]));
    }
    const QString pictures = run(pdfimages_, {"-list", "laberinto.pdf"}, folder.path());
    QCOMPARE(pictures_per_page(pictures, pages), QList<int>(pages, 1));
}

QTEST_GUILESS_MAIN(office_test)
#include "office_test.moc"
