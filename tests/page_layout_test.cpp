// The worksheet laid out by office suites, page by page: LibreOffice opening the document
// itself, and a second suite's reading of it (Calligra Words turns it into OpenDocument, which
// LibreOffice then lays out). Either way a worksheet of N pages is a PDF of N pages, page i
// showing its label, page 1 the title too, and each page exactly one picture: no page break
// lost, none spilling into an empty page.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "support/fixtures.h"
#include "support/recording_desktop.h"
#include "worksheet/worksheet_document.h"

namespace {

const QString title = QStringLiteral("¡Ayuda al pingüino!");

struct sample {
    int pages;
    int size;
    QString name() const { return QStringLiteral("p%1-%2").arg(pages).arg(size); }
};
const sample samples[] = {{1, 5}, {2, 5}, {3, 5}, {1, 51}, {2, 51}, {3, 51}};

// What `program` writes to its standard output; empty when it fails or outlasts three minutes.
QString run(const QString& program, const QStringList& arguments, const QString& folder,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class page_layout_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();

private:
    QTemporaryDir folder_;
    QString pdftotext_;
    QString pdfimages_;
};

// Every document is written, read by the second suite and laid out once, up front: one
// LibreOffice start for all of them.
void page_layout_test::initTestCase() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("calligraconverter"));
    pdftotext_ = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    pdfimages_ = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (soffice.isEmpty() || converter.isEmpty() || pdftotext_.isEmpty() || pdfimages_.isEmpty()) {
        QSKIP("LibreOffice, Calligra Words (calligraconverter) or poppler-utils is not installed: no layout was checked");
    }
    QVERIFY(folder_.isValid());
    // The converter keeps settings in a home of its own, and needs no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder_.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QStringList inputs;
    for (const sample& s : samples) {
        const QString docx = s.name() + QStringLiteral(".docx");
        testing::recording_desktop desktop;
        worksheet::save_mazes_to_word(testing::some_mazes(s.pages, s.size, s.size), title, desktop.services(),
                                      folder_.filePath(docx));
        QVERIFY2(desktop.lines().isEmpty(), qPrintable(desktop.events.join(u'\n')));
        const QString odt = s.name() + QStringLiteral("-calligra.odt");
        run(converter, {QStringLiteral("--batch"), docx, odt}, folder_.path(), environment);
        QVERIFY2(QFileInfo::exists(folder_.filePath(odt)), qPrintable("Calligra Words did not convert " + docx));
        inputs << docx << odt;
    }
    // A profile of its own, so that the conversion neither needs nor touches the user's.
    const QString profile = QUrl::fromLocalFile(folder_.filePath(QStringLiteral("profile"))).toString();
    run(soffice, QStringList{"-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf"} + inputs,
        folder_.path());
}

void page_layout_test::pages_data() {
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<int>("count");
    for (const sample& s : samples) {
        const QByteArray row = QStringLiteral("%1 pages of %2 x %2").arg(s.pages).arg(s.size).toUtf8();
        QTest::newRow(("LibreOffice, " + row).constData()) << s.name() + QStringLiteral(".pdf") << s.pages;
        QTest::newRow(("Calligra Words, " + row).constData()) << s.name() + QStringLiteral("-calligra.pdf") << s.pages;
    }
}

void page_layout_test::pages() {
    QFETCH(QString, pdf);
    QFETCH(int, count);
    QVERIFY2(QFileInfo::exists(folder_.filePath(pdf)), qPrintable(pdf + " was not laid out"));

    // pdftotext ends every page with a form feed, the last one included.
    const QString text = run(pdftotext_, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, folder_.path());
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    QCOMPARE(pages.size(), count);
    for (int page = 1; page <= count; ++page) {
        const QString& shown = pages[page - 1];
        QVERIFY2(shown.contains(QStringLiteral("Página %1 de %2").arg(page).arg(count)), qPrintable(shown));
        QCOMPARE(shown.contains(title), page == 1);
    }

    // pdfimages -list: two heading lines, then one line per picture (or its mask): page, number, type...
    const QStringList listed = run(pdfimages_, {QStringLiteral("-list"), pdf}, folder_.path()).split(u'\n', Qt::SkipEmptyParts);
    QStringList picture_pages;
    for (const QString& line : listed.mid(2)) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.value(2) == QLatin1String("image")) picture_pages << columns.value(0);
    }
    QStringList expected;
    for (int page = 1; page <= count; ++page) expected << QString::number(page);
    QCOMPARE(picture_pages, expected);
}

QTEST_GUILESS_MAIN(page_layout_test)
#include "page_layout_test.moc"
