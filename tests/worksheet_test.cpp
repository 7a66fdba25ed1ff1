// The worksheet read back from disk: pages, labels, breaks, pictures, titles of every kind,
// the save block's pop-ups, lines and open request, and a failed save that keeps what was there.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "support/fixtures.h"
#include "support/package_reader.h"
#include "support/recording_desktop.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

using testing::file_bytes;
using testing::recording_desktop;
using testing::some_mazes;

namespace {

const QString success_popup =
    QStringLiteral("popup information: ¡Éxito! | Los laberintos se han guardado correctamente en 'laberinto.docx'");

}  // namespace

class worksheet_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void pages_data();
    void pages();
    void titles_data();
    void titles();
    void picture_data();
    void picture();
    void save_block_order();
    void failing_open_request_is_a_line_after_the_success();
    void failing_success_popup_is_a_line_and_no_open_request();
    void failed_save_data();
    void failed_save();
    void second_save_replaces_the_first();
    void cancelling_keeps_the_earlier_document();
    void page_failure_escapes_and_saves_nothing();

private:
    QString path(const QString& name = QStringLiteral("laberinto.docx")) const {
        return QDir::isAbsolutePath(name) ? name : folder_->filePath(name);
    }
    std::optional<QTemporaryDir> folder_;  // a fresh one for every test
};

void worksheet_test::pages_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("one page") << 1;
    QTest::newRow("three pages") << 3;
    QTest::newRow("twelve pages") << 12;
}

void worksheet_test::pages() {
    QFETCH(int, count);
    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(count), QStringLiteral("Ayuda al pez"), desktop.services(), path());

    const auto package = testing::read_package(path());
    QVERIFY(package);
    const testing::document_body body = testing::read_body(package->value(QStringLiteral("word/document.xml")).data);
    QVERIFY(body.well_formed);
    QCOMPARE(body.margins, QStringList{QStringLiteral("1417 1417 1417 1417")});  // 2.5 cm on every side

    // Page 1: heading, label, picture; every later page: label (opening the page), picture.
    QCOMPARE(static_cast<int>(body.paragraphs.size()), 1 + 2 * count);
    const testing::body_paragraph& heading = body.paragraphs[0];
    QCOMPARE(heading.style, QStringLiteral("Heading1"));
    QCOMPARE(heading.text, QStringLiteral("Ayuda al pez"));
    QCOMPARE(heading.justification, QStringLiteral("center"));
    QVERIFY(!heading.page_break_before);
    for (int page = 1; page <= count; ++page) {
        const auto& label = body.paragraphs[static_cast<std::size_t>(2 * page - 1)];
        const auto& picture = body.paragraphs[static_cast<std::size_t>(2 * page)];
        QCOMPARE(label.text, QStringLiteral("Página %1 de %2").arg(page).arg(count));
        QCOMPARE(label.style, QString());
        QCOMPARE(label.justification, QStringLiteral("center"));
        QCOMPARE(label.page_break_before, page > 1);
        QCOMPARE(picture.pictures, 1);
        QCOMPARE(picture.extents, QStringList{QStringLiteral("5486400 x 5486400")});  // 6 x 6 in
        QCOMPARE(picture.justification, QStringLiteral("center"));
        QVERIFY(!picture.page_break_before);
        QVERIFY(picture.text.isEmpty());

        const auto media = package->value(QStringLiteral("word/media/image%1.png").arg(page));
        QCOMPARE(media.method, 0);  // stored
        QCOMPARE(QImage::fromData(media.data, "PNG").size(), QSize(1200, 1200));
    }
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), count);
    QCOMPARE(package->value(QStringLiteral("word/document.xml")).method, 8);  // deflated
    QVERIFY(package->value(QStringLiteral("docProps/core.xml")).data.contains("<dc:title>Ayuda al pez</dc:title>"));
    QCOMPARE(desktop.events, (QStringList{success_popup, QStringLiteral("open: ") + path()}));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});

    if (count == 3) {
        // Left for CI's document checks and for a look in a word processor.
        const QString kept = QCoreApplication::applicationDirPath() + QStringLiteral("/worksheet-3-pages.docx");
        QFile::remove(kept);
        QVERIFY(QFile::copy(path(), kept));
    }
}

void worksheet_test::titles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::newRow("accents and ¡") << QStringLiteral("¡Ayuda al pingüino a llegar al iglú, Íñigo!")
                                   << QStringLiteral("¡Ayuda al pingüino a llegar al iglú, Íñigo!");
    QTest::newRow("markup characters") << QStringLiteral("Tom & Jerry <b>\"'</b> ]]>")
                                       << QStringLiteral("Tom & Jerry <b>\"'</b> ]]>");
    QTest::newRow("a tab") << QStringLiteral("Ficha\t1") << QStringLiteral("Ficha\t1");
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x1b" "c\x7f" "d\u0085" "e\r\nf")
                                        << QStringLiteral("abcdef");
    QTest::newRow("lone surrogate and non-characters")
        << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("z")
        << QStringLiteral("xyz");
    QTest::newRow("outside the basic plane") << QStringLiteral("Laberinto 🐟🐠") << QStringLiteral("Laberinto 🐟🐠");
    QTest::newRow("runs of inner spaces") << QStringLiteral("a    b  c") << QStringLiteral("a    b  c");
    const QString long_title = QStringLiteral("Laberinto ").repeated(1000);
    QTest::newRow("10,000 characters") << long_title << long_title;
}

void worksheet_test::titles() {
    QFETCH(QString, title);
    QFETCH(QString, heading);
    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(2), title, desktop.services(), path());
    QCOMPARE(desktop.events.first(), success_popup);

    const auto package = testing::read_package(path());
    QVERIFY(package);
    const testing::document_body body = testing::read_body(package->value(QStringLiteral("word/document.xml")).data);
    QVERIFY(body.well_formed);
    QCOMPARE(body.paragraphs.front().text, heading);

    bool passed = false;
    const auto report = testing::check_docx(path(), &passed);
    if (!report) QSKIP("check-docx or xmllint is not available here: the package checks were not run");
    QVERIFY2(passed, qPrintable(*report));
}

void worksheet_test::picture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("5x5") << 5 << 5;
    QTest::newRow("21x51") << 21 << 51;
    QTest::newRow("51x5") << 51 << 5;
    QTest::newRow("51x51") << 51 << 51;
}

void worksheet_test::picture() {
    QFETCH(int, width);
    QFETCH(int, height);
    const maze::maze_grid grid = some_mazes(1, width, height).front();
    const QImage image = QImage::fromData(worksheet::render_maze_picture(grid), "PNG");
    QCOMPARE(image.size(), QSize(1200, 1200));
    QCOMPARE(image.depth(), 1);
    QCOMPARE(image.dotsPerMeterX(), 5906);  // 150 dpi
    const QRgb silver = qRgb(192, 192, 192), white = qRgb(255, 255, 255);
    QCOMPARE(image.colorTable(), (QList<QRgb>{white, silver}));

    const int cell = 1200 / std::max(width, height);
    const int left = (1200 - cell * width) / 2, top = (1200 - cell * height) / 2;
    QVERIFY(std::abs(left - (1200 - cell * width - left)) <= 1);  // centred
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb expected = grid.at(x, y) == maze::wall ? silver : white;
            const QPoint centre(left + x * cell + cell / 2, top + y * cell + cell / 2);
            QVERIFY2(image.pixel(centre) == expected, qPrintable(QStringLiteral("cell (%1, %2)").arg(x).arg(y)));
        }
    }
    // The entrance is a gap in the top wall over the second column, the exit one in the bottom
    // wall over the second column from the right; the corners beside them are wall.
    const auto pixel_of = [&](int x, int y) { return image.pixel(left + x * cell + cell / 2, top + y * cell + cell / 2); };
    QCOMPARE(pixel_of(1, 0), white);
    QCOMPARE(pixel_of(0, 0), silver);
    QCOMPARE(pixel_of(width - 2, height - 1), white);
    QCOMPARE(pixel_of(width - 1, height - 1), silver);
    QCOMPARE(image.pixel(0, 0), cell * width == 1200 && cell * height == 1200 ? silver : white);
}

void worksheet_test::save_block_order() {
    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("T"), desktop.services(), path());
    QCOMPARE(desktop.events, (QStringList{success_popup, QStringLiteral("open: ") + path()}));
}

void worksheet_test::failing_open_request_is_a_line_after_the_success() {
    recording_desktop desktop;
    desktop.open_fails = true;
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("T"), desktop.services(), path());
    QCOMPARE(desktop.events, (QStringList{success_popup, QStringLiteral("open: ") + path(),
                                          QStringLiteral("line: Error al guardar el documento: no hay aplicación")}));
    QVERIFY(testing::read_package(path()));
}

void worksheet_test::failing_success_popup_is_a_line_and_no_open_request() {
    recording_desktop desktop;
    desktop.popup_fails = true;
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("T"), desktop.services(), path());
    QCOMPARE(desktop.events,
             (QStringList{success_popup, QStringLiteral("line: Error al guardar el documento: la ventana emergente falló")}));
    QVERIFY(testing::read_package(path()));
}

void worksheet_test::failed_save_data() {
    QTest::addColumn<QString>("target");  // relative to the test folder
    QTest::addColumn<QString>("reason");  // how the message ends (the system's detail aside)
    QTest::newRow("the name is a folder") << QStringLiteral("laberinto.docx")
                                          << QStringLiteral("ya existe una carpeta con ese nombre");
    QTest::newRow("the folder does not exist") << QStringLiteral("falta/laberinto.docx")
                                               << QStringLiteral("la carpeta no existe");
    QTest::newRow("the folder cannot be written") << QStringLiteral("cerrada/laberinto.docx")
                                                  << QStringLiteral("no hay permiso para escribir en la carpeta");
    // Root may write to any folder by its permissions, so only the system's refusal stops it.
    QTest::newRow("a system folder that no one writes")
        << QStringLiteral("/proc/laberinto.docx")
        << (geteuid() == 0 ? QStringLiteral("no se pudo crear el archivo (")
                           : QStringLiteral("no hay permiso para escribir en la carpeta"));
}

void worksheet_test::failed_save() {
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QDir folder(folder_->path());
    if (QTest::currentDataTag() == QLatin1String("the name is a folder")) QVERIFY(folder.mkdir(target));
    if (QTest::currentDataTag() == QLatin1String("the folder cannot be written")) {
        QVERIFY(folder.mkdir(QStringLiteral("cerrada")));
        QVERIFY(testing::write_file(path(target), "trabajo anterior"));
        QFile::setPermissions(path(QStringLiteral("cerrada")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(path(QStringLiteral("cerrada"))).isWritable() || geteuid() == 0) {
            QFile::setPermissions(path(QStringLiteral("cerrada")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("running as root: folder permissions do not stop this process");
        }
    }
    const QByteArray before = file_bytes(path(target));

    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(2), QStringLiteral("T"), desktop.services(), path(target));

    QCOMPARE(desktop.events.size(), 2);
    const QString line = desktop.events[0];
    const QString expected = QStringLiteral("line: Error al guardar el documento: no se pudo crear '%1': %2").arg(path(target), reason);
    QVERIFY2(line.startsWith(expected), qPrintable(line));
    QCOMPARE(desktop.events[1], QStringLiteral("popup error: Error | ") + line.mid(6));  // same text, no success, no open
    QCOMPARE(file_bytes(path(target)), before);
    QFile::setPermissions(path(QStringLiteral("cerrada")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void worksheet_test::second_save_replaces_the_first() {
    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(3), QStringLiteral("Primera"), desktop.services(), path());
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("Segunda"), desktop.services(), path());
    const auto package = testing::read_package(path());
    QVERIFY(package);
    const auto body = testing::read_body(package->value(QStringLiteral("word/document.xml")).data);
    QCOMPARE(body.paragraphs.front().text, QStringLiteral("Segunda"));
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), 1);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});
}

void worksheet_test::cancelling_keeps_the_earlier_document() {
    QVERIFY(testing::write_file(path(), "trabajo anterior"));
    recording_desktop desktop;
    QList<std::int64_t> reported;
    const worksheet::progress_callback cancel_at_third = [&](std::int64_t done, std::int64_t total) {
        reported << done;
        return !(done == 3 && total == 5);
    };
    QVERIFY_THROWS_EXCEPTION(worksheet::request_cancelled,
                             worksheet::save_mazes_to_word(some_mazes(5), QStringLiteral("T"), desktop.services(),
                                                           path(), cancel_at_third));
    QCOMPARE(reported, (QList<std::int64_t>{1, 2, 3}));
    QVERIFY(desktop.events.isEmpty());
    QCOMPARE(file_bytes(path()), QByteArray("trabajo anterior"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});
}

void worksheet_test::page_failure_escapes_and_saves_nothing() {
    QVERIFY(testing::write_file(path(), "trabajo anterior"));
    recording_desktop desktop;
    auto mazes = some_mazes(3);
    mazes[1].cells.clear();  // a page that cannot be drawn
    mazes[1].width = mazes[1].height = 0;
    QVERIFY_THROWS_EXCEPTION(std::exception, worksheet::save_mazes_to_word(mazes, QStringLiteral("T"),
                                                                           desktop.services(), path()));
    QVERIFY(desktop.events.isEmpty());
    QCOMPARE(file_bytes(path()), QByteArray("trabajo anterior"));
}

QTEST_MAIN(worksheet_test)
#include "worksheet_test.moc"
