// The worksheet's content, read back from packages written into memory: pages, labels,
// breaks and pictures, titles of every kind, and the stages it reports on the way.
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

#include "support/fixtures.h"
#include "support/maze_image.h"
#include "support/package_reader.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

using testing::some_mazes;
using worksheet::work_stage;

namespace {

// The worksheet of `mazes` with `title`, written into memory.
QByteArray worksheet_bytes(const std::vector<maze::maze_grid>& mazes, const QString& title,
                           const worksheet::progress_callback& progress = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    worksheet::write_worksheet(buffer, mazes, title, progress);
    return buffer.data();
}


}  // namespace

// The tests write worksheets from generated mazes and judge the package read back or the progress
// reported. Qt Test runs a slot once per row of its _data function, and a failed check leaves the
// slot at once, so later lines can rely on earlier checks.
class worksheet_test : public QObject {
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void each_page_shows_its_own_maze_data();
    void each_page_shows_its_own_maze();
    void titles_data();
    void titles();
    void stages_are_reported_in_order();
};

// Twelve pages bring two-digit numbers into labels, descriptions and media names; one page is the
// case without a page break.
void worksheet_test::pages_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("one page") << 1;
    QTest::newRow("three pages") << 3;
    QTest::newRow("twelve pages") << 12;
}

// Checks the layout paragraph by paragraph, then the media entry behind each page. Entry imageN is
// taken to belong to page N, which holds only while the generated mazes all differ, since equal
// mazes share one entry.
void worksheet_test::pages() {
    QFETCH(int, count);
    const auto package = testing::read_package_bytes(worksheet_bytes(some_mazes(count), QStringLiteral("Ayuda al pez")));
    QVERIFY(package);
    const testing::document_body body = testing::read_body(*package);
    QVERIFY(body.well_formed);
    QCOMPARE(body.margins, QStringList{QStringLiteral("1417 1417 1417 1417")});  // 2.5 cm on every side

    // Page 1: heading, label, picture; every later page: label (opening the page), picture.
    QCOMPARE(static_cast<int>(body.paragraphs.size()), 1 + 2 * count);
    const testing::body_paragraph& heading = body.paragraphs[0];
    QCOMPARE(heading.style, QStringLiteral("Heading1"));
    QCOMPARE(heading.text, QStringLiteral("Ayuda al pez"));
    QCOMPARE(heading.justification, QStringLiteral("center"));
    QCOMPARE(heading.page_breaks, 0);
    for (int page = 1; page <= count; ++page) {
        // With three pages there are seven paragraphs: page 1 uses indexes 1 and 2, page 3 uses 5
        // and 6, the last one.
        const auto& label = body.paragraphs[static_cast<std::size_t>(2 * page - 1)];
        const auto& picture = body.paragraphs[static_cast<std::size_t>(2 * page)];
        QCOMPARE(label.text, QStringLiteral("Página %1 de %2").arg(page).arg(count));
        QCOMPARE(label.style, QString());
        QCOMPARE(label.justification, QStringLiteral("center"));
        // The heading shares page 1 with the first label, so breaks start at page 2. The break
        // must stand ahead of the label's text, or the label would print on the previous page.
        QCOMPARE(label.page_break_before, page > 1);
        QCOMPARE(label.page_breaks, page > 1 ? 1 : 0);
        QCOMPARE(picture.pictures, 1);
        QCOMPARE(picture.descriptions, QStringList{QStringLiteral("Laberinto de 21 × 21 casillas, página %1 de %2").arg(page).arg(count)});
        QCOMPARE(picture.extents, QStringList{QStringLiteral("5486400 x 5486400")});  // 6 x 6 in
        QCOMPARE(picture.justification, QStringLiteral("center"));
        QCOMPARE(picture.page_breaks, 0);
        QVERIFY(picture.text.isEmpty());

        // A missing name gives a default entry, whose method of -1 fails the next check.
        const auto media = package->value(QStringLiteral("word/media/image%1.png").arg(page));
        QCOMPARE(media.method, 0);  // stored
        QCOMPARE(QImage::fromData(media.data, "PNG").size(), QSize(1200, 1200));
    }
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), count);
    QCOMPARE(package->value(QStringLiteral("word/document.xml")).method, 8);  // deflated
    QVERIFY(package->value(QStringLiteral("docProps/core.xml")).data.contains("<dc:title>Ayuda al pez</dc:title>"));
}

void worksheet_test::each_page_shows_its_own_maze_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::newRow("5 x 5: four possible mazes, so repeats") << 5 << 12;
    QTest::newRow("21 x 21: all different") << 21 << 3;
}

// Follows a picture from the paragraph's embed id through the relationships part to the media
// entry, then compares its pixels with the maze meant for that page. This works for shared
// pictures too, where several pages lead to one entry.
void worksheet_test::each_page_shows_its_own_maze() {
    QFETCH(int, size);
    QFETCH(int, count);
    const std::vector<maze::maze_grid> mazes = some_mazes(count, size, size);
    const auto package = testing::read_package_bytes(worksheet_bytes(mazes, QStringLiteral("T")));
    QVERIFY(package);
    // A picture is stored once however many pages show it.
    qsizetype distinct = 0;
    // Searches only the mazes ahead of this one; std::find returns its end, this very position,
    // when none is equal, so a first appearance adds 1 and a repeat 0. For A, B, A that gives 1 +
    // 1 + 0 = 2.
    for (auto maze = mazes.cbegin(); maze != mazes.cend(); ++maze) distinct += std::find(mazes.cbegin(), maze, *maze) == maze;
    QVERIFY(size > 5 || distinct < count);  // the row shows repeats where it means to
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), distinct);

    QMap<QString, QString> target_of;
    QXmlStreamReader relationships(package->value(QStringLiteral("word/_rels/document.xml.rels")).data);
    while (!relationships.atEnd()) {
        if (relationships.readNext() == QXmlStreamReader::StartElement && relationships.name() == QLatin1String("Relationship")) {
            target_of.insert(relationships.attributes().value("Id").toString(), relationships.attributes().value("Target").toString());
        }
    }
    QStringList embeds;
    for (const testing::body_paragraph& paragraph : testing::read_body(*package).paragraphs) embeds += paragraph.embeds;
    QCOMPARE(embeds.size(), count);
    for (int page = 0; page < count; ++page) {
        // Targets are taken as relative to the word folder, hence the prefix. An unknown id gives
        // an empty target, then no data and a null image, which fails the comparison.
        const QByteArray png = package->value(QStringLiteral("word/") + target_of.value(embeds[page])).data;
        // QImage counts pictures of different formats as unequal, so both sides go to RGB32 before
        // they are compared.
        const QImage shown = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, testing::maze_image(mazes[static_cast<std::size_t>(page)]).convertToFormat(QImage::Format_RGB32));
    }
}

void worksheet_test::titles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("right_to_left");
    // What the text cleaner removes is its own table (docx_test); these show that the title
    // reaches the heading through it, and that each document still passes the checker.
    QTest::newRow("accents and ¡") << QStringLiteral("¡Ayuda al pingüino a llegar al iglú, Íñigo!")
                                   << QStringLiteral("¡Ayuda al pingüino a llegar al iglú, Íñigo!") << false;
    QTest::newRow("markup characters") << QStringLiteral("Tom & Jerry <b>\"'</b> ]]>")
                                       << QStringLiteral("Tom & Jerry <b>\"'</b> ]]>") << false;
    QTest::newRow("a tab") << QStringLiteral("Ficha\t1") << QStringLiteral("Ficha\t1") << false;
    // The literals are split because a hex escape takes in every hex digit after it: \x01 followed
    // directly by b would read as the single character 0x1b.
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x1b" "c\x7f" "d") << QStringLiteral("abcd") << false;
    QTest::newRow("outside the basic plane") << QStringLiteral("Laberinto 🐟🐠") << QStringLiteral("Laberinto 🐟🐠") << false;
    QTest::newRow("runs of inner spaces") << QStringLiteral("a    b  c") << QStringLiteral("a    b  c") << false;
    // Ten characters repeated 1000 times, ending in a space that the heading must keep.
    const QString long_title = QStringLiteral("Laberinto ").repeated(1000);
    QTest::newRow("10,000 characters") << long_title << long_title << false;
    QTest::newRow("a line break becomes a space") << QStringLiteral("Laberinto de Ana\nSegundo curso")
                                                  << QStringLiteral("Laberinto de Ana Segundo curso") << false;
    // The paragraph runs right to left, so that the "!" ends up at the left end.
    QTest::newRow("Hebrew") << QStringLiteral("מבוך לילדים!") << QStringLiteral("מבוך לילדים!") << true;
    QTest::newRow("Arabic") << QStringLiteral("متاهة للأطفال!") << QStringLiteral("متاهة للأطفال!") << true;
    // The expected direction follows the first letters, so a title that starts in Latin stays left
    // to right despite the Hebrew after it.
    QTest::newRow("Latin first, Hebrew after") << QStringLiteral("Maze מבוך") << QStringLiteral("Maze מבוך") << false;
}

// Takes one title through the test's own package reader, pandoc where it is installed, and the
// document checker. The last two read a file, so the bytes go to a temporary folder, deleted when
// the slot returns.
void worksheet_test::titles() {
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(bool, right_to_left);
    const QByteArray bytes = worksheet_bytes(some_mazes(2), title);
    const auto package = testing::read_package_bytes(bytes);
    QVERIFY(package);
    const testing::document_body body = testing::read_body(*package);
    QVERIFY(body.well_formed);
    QCOMPARE(body.paragraphs.front().text, heading);
    QCOMPARE(body.paragraphs.front().right_to_left, right_to_left);
    QVERIFY(!body.paragraphs[1].right_to_left);  // "Página 1 de 2" stays as it is

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("laberinto.docx"));
    QVERIFY(testing::write_file(path, bytes));
    // A converter that ignores a paragraph's direction (pandoc) still reads its run's.
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (!pandoc.isEmpty()) {
        QProcess convert;
        convert.start(pandoc, {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"), QStringLiteral("html"), path});
        QVERIFY(convert.waitForFinished(60000) && convert.exitCode() == 0);
        const QString html = QString::fromUtf8(convert.readAllStandardOutput());
        // Everything ahead of the first closing tag; as it must also start with the h1 tag, it is
        // the first heading alone. The rest of the page must carry no direction, so the labels
        // stay unmarked.
        const QString first_heading = html.section(QStringLiteral("</h1>"), 0, 0);
        QVERIFY2(first_heading.startsWith(QStringLiteral("<h1")), qPrintable(html));
        QCOMPARE(first_heading.contains(QStringLiteral("dir=\"rtl\"")), right_to_left);
        QVERIFY(!html.section(QStringLiteral("</h1>"), 1).contains(QStringLiteral("dir=")));
    }
    const testing::docx_check check = testing::check_docx(path);
    // A checker that cannot run fails the row where it is required and otherwise skips it, after
    // the checks above have held.
    if (check.result == testing::docx_check::outcome::not_run) {
        if (testing::docx_checker_required()) QFAIL(qPrintable(check.report));
        QSKIP(qPrintable(check.report));
    }
    QVERIFY2(check.result == testing::docx_check::outcome::passed, qPrintable(check.report));
}

// Ignores the package bytes and looks only at the callback's reports, kept as stage:done/total
// text so that a mismatch prints readably.
void worksheet_test::stages_are_reported_in_order() {
    QStringList reported;
    worksheet_bytes(some_mazes(3), QStringLiteral("T"), [&](work_stage stage, std::int64_t done, std::int64_t total) {
        reported << QStringLiteral("%1:%2/%3").arg(static_cast<int>(stage)).arg(done).arg(total);
        return true;
    });
    const auto step = [](work_stage stage, int done, int total) {
        return QStringLiteral("%1:%2/%3").arg(static_cast<int>(stage)).arg(done).arg(total);
    };
    // The list is exact, so a missing, extra or reordered report fails: pages first, then
    // pictures, then one finishing report of 0 out of 1. The parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    QCOMPARE(reported, (QStringList{step(work_stage::writing_pages, 1, 3), step(work_stage::writing_pages, 2, 3),
                                    step(work_stage::writing_pages, 3, 3), step(work_stage::drawing_pictures, 1, 3),
                                    step(work_stage::drawing_pictures, 2, 3), step(work_stage::drawing_pictures, 3, 3),
                                    step(work_stage::finishing, 0, 1)}));
}

QTEST_MAIN(worksheet_test)
#include "worksheet_test.moc"
