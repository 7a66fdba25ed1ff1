// The save block through a real folder: the pop-ups, lines and open request of a save, saves
// that fail or are cancelled and keep what was there, and a second save that replaces the first.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "support/fixtures.h"
#include "support/package_reader.h"
#include "support/recording_desktop.h"
#include "worksheet/worksheet_document.h"

using testing::file_bytes;
using testing::recording_desktop;
using testing::some_mazes;
using worksheet::work_stage;

// QFETCH and addColumn carry the stage inside a QVariant, which needs this declaration. The macro
// has to stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(worksheet::work_stage)

namespace {

// The tests compare whole events, so a change to the wording breaks them here. The pop-up names
// the file without its folder, even when the save was given an absolute path.
const QString success_popup =
    QStringLiteral("popup information: ¡Éxito! | Los laberintos se han guardado correctamente en 'laberinto.docx'");


}  // namespace

// Qt Test runs each private slot as a test, except init and the slots ending in _data, which
// supply the rows for the test of the same name. The tests share only folder_, so their order does
// not matter.
class save_test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and again before every data row. emplace destroys the
    // previous QTemporaryDir, which deletes that folder with its contents, so no row sees what an
    // earlier one saved.
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void saves_into_a_real_folder();
    void failing_open_request_is_a_line_after_the_success_data();
    void failing_open_request_is_a_line_after_the_success();
    void failing_success_popup_is_a_line_and_no_open_request();
    void failed_save_data();
    void failed_save();
    void second_save_replaces_the_first();
    void cancelling_a_stage_data();
    void cancelling_a_stage();
    void page_failure_escapes_and_saves_nothing();

private:
    // An absolute name passes through unchanged, which the /proc row of failed_save needs;
    // "falta/laberinto.docx" lands under the test folder.
    QString path(const QString& name = QStringLiteral("laberinto.docx")) const {
        return QDir::isAbsolutePath(name) ? name : folder_->filePath(name);
    }
    std::optional<QTemporaryDir> folder_;  // a fresh one for every test
};

void save_test::saves_into_a_real_folder() {
    recording_desktop desktop;
    // The request's end is reported once the document is in place, before the success pop-up.
    const worksheet::progress_callback progress = [&desktop](work_stage stage, std::int64_t done, std::int64_t total) {
        // Calls for other stages are let through unrecorded, so the expected list need not follow
        // how many steps those stages report.
        if (stage == work_stage::finishing) desktop.events << QStringLiteral("finishing %1 of %2").arg(done).arg(total);
        return true;
    };
    worksheet::save_mazes_to_word(some_mazes(3), QStringLiteral("Ayuda al pez"), desktop.services(), path(), progress);
    QCOMPARE(desktop.events, (QStringList{QStringLiteral("finishing 0 of 1"), QStringLiteral("finishing 0 of 1"),
                                          QStringLiteral("finishing 1 of 1"), success_popup,
                                          QStringLiteral("open: ") + path()}));
    // A working file left beside the document under a visible name would show up as a second
    // entry.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});
    const auto package = testing::read_package(path());
    QVERIFY(package);
    QCOMPARE(testing::read_body(*package).paragraphs.size(), std::size_t{7});
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), 3);
}

void save_test::failing_open_request_is_a_line_after_the_success_data() {
    QTest::addColumn<bool>("later");
    QTest::newRow("at once") << false;
    QTest::newRow("after the save has returned") << true;  // what it reports holds no dangling reference
}

// In the "at once" row the desktop refuses the open request during the save. In the other row the
// request goes through, and the test calls the kept failure callback itself; both must end with
// the same events.
void save_test::failing_open_request_is_a_line_after_the_success() {
    QFETCH(bool, later);
    // A relative name, as the window gives: the pop-up still tells where the document is.
    const QString earlier_folder = QDir::currentPath();
    // A failing QVERIFY or QCOMPARE returns from the function early, so the guard is what puts the
    // working folder back for the tests that follow.
    const auto back = qScopeGuard([&] { QDir::setCurrent(earlier_folder); });
    QVERIFY(QDir::setCurrent(folder_->path()));
    // Built from the current folder after the change, not from path(): the system may report the
    // folder with symbolic links resolved, and the pop-up text is compared letter by letter.
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("laberinto.docx"));

    recording_desktop desktop;
    desktop.open_fails = !later;
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("T"), desktop.services(), QStringLiteral("laberinto.docx"));
    const QStringList before_failure{success_popup, QStringLiteral("open: laberinto.docx")};
    if (later) {
        QCOMPARE(desktop.events, before_failure);
        // The save has returned by now, so a callback that still referred to its local variables
        // would fail here.
        desktop.open_failure(recording_desktop::no_application);
    }
    // The detail goes to the line only; the pop-up names the document once.
    QCOMPARE(desktop.events,
             (before_failure +
              QStringList{QStringLiteral("line: Error al guardar el documento: no se pudo abrir: abridor (código 3)"),
                          QStringLiteral("popup error: Error | El documento se ha guardado en '%1', pero no se ha "
                                         "podido abrir: no hay aplicación.").arg(absolute)}));
    QVERIFY(testing::read_package(absolute));
}

// The pop-up is recorded although it fails; the failure then becomes a line and the open request
// is dropped. The document was already in place, so it must still be readable.
void save_test::failing_success_popup_is_a_line_and_no_open_request() {
    recording_desktop desktop;
    desktop.popup_fails = true;
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("T"), desktop.services(), path());
    QCOMPARE(desktop.events,
             (QStringList{success_popup, QStringLiteral("line: Error al guardar el documento: la ventana emergente falló")}));
    QVERIFY(testing::read_package(path()));
}

namespace {

// What a row of failed_save finds in the test folder before the save.
enum class setup { nothing, folder_of_that_name, unwritable_folder };

}  // namespace

Q_DECLARE_METATYPE(setup)

void save_test::failed_save_data() {
    QTest::addColumn<QString>("target");  // relative to the test folder
    QTest::addColumn<setup>("before");
    QTest::addColumn<QString>("reason");  // how the message ends; %1 is the test folder
    QTest::newRow("the name is a folder") << QStringLiteral("laberinto.docx") << setup::folder_of_that_name
                                          << QStringLiteral("ya existe una carpeta con ese nombre");
    QTest::newRow("the folder does not exist") << QStringLiteral("falta/laberinto.docx") << setup::nothing
                                               << QStringLiteral("la carpeta '%1/falta' no existe");
    QTest::newRow("the folder cannot be written") << QStringLiteral("cerrada/laberinto.docx") << setup::unwritable_folder
                                                  << QStringLiteral("no hay permiso para escribir en la carpeta '%1/cerrada'");
    // Root may write to any folder by its permissions, so only the system's refusal stops it.
    QTest::newRow("a system folder that no one writes")
        << QStringLiteral("/proc/laberinto.docx") << setup::nothing
        << (geteuid() == 0 ? QStringLiteral("la carpeta '/proc' no admite archivos nuevos")
                           : QStringLiteral("no hay permiso para escribir en la carpeta '/proc'"));
}

void save_test::failed_save() {
    QFETCH(QString, target);
    QFETCH(setup, before);
    QFETCH(QString, reason);
    QDir folder(folder_->path());
    const QString closed = path(QStringLiteral("cerrada"));
    // Runs on a failure or a skip too. In rows that never made the folder the call has nothing to
    // change, and its result is ignored.
    const auto reopen = qScopeGuard([&] {
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    if (before == setup::folder_of_that_name) QVERIFY(folder.mkdir(target));
    if (before == setup::unwritable_folder) {
        // Empty: a document there that may be written would be replaced in place (file_replace_test).
        QVERIFY(folder.mkdir(QStringLiteral("cerrada")));
        // Without the write permission the folder can still be entered and listed, but no file can
        // be created in it.
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFileInfo(closed).isWritable() || geteuid() == 0) QSKIP("running as root: folder permissions do not stop this process");
    }
    const QByteArray earlier = file_bytes(path(target));

    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(2), QStringLiteral("T"), desktop.services(), path(target));

    // A failed comparison returns here, so the two indexed reads below always find their elements.
    QCOMPARE(desktop.events.size(), 2);
    const QString line = desktop.events[0];
    // With the test folder /tmp/x, the missing folder row gives "no se pudo crear
    // '/tmp/x/falta/laberinto.docx': la carpeta '/tmp/x/falta' no existe". The inner arg fills the
    // reason first; the outer one puts both values in at once, so a percent sign in the path is
    // not taken for a place marker.
    const QString expected = QStringLiteral("line: Error al guardar el documento: no se pudo crear '%1': %2")
                                 .arg(path(target), reason.arg(folder_->path()));
    QCOMPARE(line, expected);
    // The same reason as a sentence of its own; no success, no open request.
    QCOMPARE(desktop.events[1], testing::failed_save_popup(line.mid(QStringLiteral("line: Error al guardar el documento: ").size())));
    QCOMPARE(file_bytes(path(target)), earlier);
}

// Going from three mazes to one shows that nothing of the first package survives: pictures merely
// added to or left in the old file would make the count more than 1.
void save_test::second_save_replaces_the_first() {
    recording_desktop desktop;
    worksheet::save_mazes_to_word(some_mazes(3), QStringLiteral("Primera"), desktop.services(), path());
    worksheet::save_mazes_to_word(some_mazes(1), QStringLiteral("Segunda"), desktop.services(), path());
    const auto package = testing::read_package(path());
    QVERIFY(package);
    QCOMPARE(testing::read_body(*package).paragraphs.front().text, QStringLiteral("Segunda"));
    QCOMPARE(package->keys().filter(QStringLiteral("word/media/")).size(), 1);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});
}

void save_test::cancelling_a_stage_data() {
    QTest::addColumn<work_stage>("stage");
    QTest::newRow("while the pages are written") << work_stage::writing_pages;
    QTest::newRow("while the pictures are drawn") << work_stage::drawing_pictures;
}

void save_test::cancelling_a_stage() {
    QFETCH(work_stage, stage);
    QVERIFY(testing::write_file(path(), "trabajo anterior"));
    recording_desktop desktop;
    int calls_in_stage = 0;
    const worksheet::progress_callback cancel_at_third = [&](work_stage reported, std::int64_t, std::int64_t) {
        // The counter moves only for the stage under test, because the left side decides all other
        // calls. The first two calls return true and the third, with the counter at 3, returns
        // false.
        return reported != stage || ++calls_in_stage < 3;
    };
    // Cancelling reaches the caller as an exception, whereas the failures in failed_save are told
    // through the desktop.
    QVERIFY_THROWS_EXCEPTION(worksheet::request_cancelled,
                             worksheet::save_mazes_to_word(some_mazes(5), QStringLiteral("T"), desktop.services(),
                                                           path(), cancel_at_third));
    // Exactly 3 means that the stage was reached and that it was not reported again after the
    // refusal.
    QCOMPARE(calls_in_stage, 3);
    QVERIFY(desktop.events.isEmpty());
    QCOMPARE(file_bytes(path()), QByteArray("trabajo anterior"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files), QStringList{QStringLiteral("laberinto.docx")});
}

void save_test::page_failure_escapes_and_saves_nothing() {
    QVERIFY(testing::write_file(path(), "trabajo anterior"));
    recording_desktop desktop;
    auto mazes = some_mazes(3);
    // The bad page is the second of three, so a good one comes before it and the save still must
    // not touch the earlier document.
    mazes[1] = maze::maze_grid();  // a page that cannot be drawn: no cells
    QVERIFY_THROWS_EXCEPTION(std::exception, worksheet::save_mazes_to_word(mazes, QStringLiteral("T"),
                                                                           desktop.services(), path()));
    QVERIFY(desktop.events.isEmpty());
    QCOMPARE(file_bytes(path()), QByteArray("trabajo anterior"));
}

// Supplies main, which creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(save_test)
#include "save_test.moc"
