// Long requests in the real window: the progress dialog's place and width, its one bar over
// the whole request and what a screen reader hears of it, the keys that may and may not
// cancel, no pop-up behind the dialog or a busy cursor, a cancel that keeps the earlier
// document, and an open request's late failure that waits for the request.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/generator_window.h"
#include "app/request_progress.h"
#include "support/fixtures.h"
#include "support/long_requests.h"
#include "support/window_fixtures.h"

using testing::type_into;
using worksheet::work_stage;

using testing::long_request_pages;
using testing::visible_dialog;
// Called below without an object, so it is a static member. A using-declaration cannot bring a
// class member into namespace scope; a constant pointer to it gives the same short name.
constexpr auto generate_and_when_dialog_shows = &testing::long_requests::generate_and_when_dialog_shows;

// Most slots drive a real window made by `long_`, act on the dialog in a callback while the
// request runs, and afterwards read the events, popup states and files it left. Three slots feed
// an app::request_progress directly over a bare widget, which puts the order and timing of the
// reports in the test's hands, and request_share checks the arithmetic alone.
class progress_test : public QObject {
    Q_OBJECT

private slots:
    // The tests name their files relative to the current folder, laberinto.docx among them, so the
    // scratch folder has to be entered before the first one runs.
    void initTestCase() { QVERIFY(testing::enter_scratch_folder()); }
    // Qt Test calls this before every test function and again before each data row, so rows do not
    // inherit the recorded events of the row before.
    void init() { long_.start_afresh(); }

    void dialog_is_centred_and_wide_with_one_bar();
    void request_share_data();
    void request_share();
    void bar_covers_the_request_and_never_goes_back();
    void dialog_first_shown_in_a_wait_for_the_disk_starts_where_the_request_is();
    void what_a_screen_reader_hears_of_the_dialog();
    void keys_in_the_dialog_data();
    void keys_in_the_dialog();
    void no_popup_behind_the_dialog_data();
    void no_popup_behind_the_dialog();
    void cancelled_long_request_keeps_the_earlier_document();
    void a_late_open_failure_waits_for_the_running_request();

private:
    testing::long_requests long_;
};

void progress_test::dialog_is_centred_and_wide_with_one_bar() {
    const auto window = long_.make_window();
    QList<int> widths, values;
    QTimer watch;
    // The timer samples the dialog whenever the running request lets events through. Ticks that
    // find no visible dialog are passed over, so both lists describe only the time it was on
    // screen. A failed QVERIFY in here leaves just the lambda, but still fails the test.
    connect(&watch, &QTimer::timeout, window.get(), [&] {
        QProgressDialog* dialog = visible_dialog(*window);
        if (!dialog) return;
        widths << dialog->width();
        values << dialog->value();
        const auto* label = dialog->findChild<QLabel*>();
        QVERIFY(label->sizeHint().width() <= label->width());  // the whole text is seen
    });
    watch.start(15);
    QPoint dialog_centre, window_centre;
    int title_width = 0, width = 0;
    // Everything is measured inside the callback, while the dialog is up, and compared after the
    // request has ended.
    QVERIFY(generate_and_when_dialog_shows(*window, [&](QProgressDialog& dialog) {
        dialog_centre = dialog.frameGeometry().center();
        window_centre = window->frameGeometry().center();
        // The title is measured in bold, the wider case, so that a window frame drawing it that
        // way still has room.
        QFont bold = dialog.font();
        bold.setBold(true);
        title_width = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
        width = dialog.width();
    }));
    watch.stop();
    // The tolerance is the horizontal and vertical offsets added together, four pixels in all,
    // which leaves room for rounding when a centre is halved.
    QVERIFY2((dialog_centre - window_centre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("dialog at %1,%2; window at %3,%4").arg(dialog_centre.x()).arg(dialog_centre.y()).arg(window_centre.x()).arg(window_centre.y())));
    QVERIFY2(width > title_width + 100, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(title_width)));
    // Enough samples to make the next two checks mean something. It also keeps min_element and
    // max_element from being dereferenced on an empty list.
    QVERIFY(widths.size() > 3);
    QCOMPARE(*std::min_element(widths.cbegin(), widths.cend()), *std::max_element(widths.cbegin(), widths.cend()));
    // Equal neighbours are allowed: the bar may stand still between two ticks but not fall.
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    // The success popup comes first, so the samples belong to a request that ran to its end.
    QCOMPARE(long_.desktop.events.first(), testing::success_popup);
}

void progress_test::request_share_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("share");
    // The stage travels as an int, which needs no metatype of its own; request_share casts it
    // back.
    const auto row = [](const char* name, work_stage stage, qint64 done, qint64 total, double share) {
        QTest::newRow(name) << static_cast<int>(stage) << done << total << share;
    };
    // Together the rows fix where each stage begins and ends: mazes 0 to 0.07, pages to 0.43,
    // pictures to 0.98, finishing to 1. Within a stage the share grows evenly, so half the pages
    // give 0.07 + 0.36 / 2 = 0.25.
    row("nothing done", work_stage::generating_mazes, 0, 3000, 0.0);
    row("the mazes done: the pages begin there", work_stage::generating_mazes, 3000, 3000, 0.07);
    row("no page yet", work_stage::writing_pages, 0, 3000, 0.07);
    row("half the pages", work_stage::writing_pages, 1500, 3000, 0.25);
    row("the pictures done", work_stage::drawing_pictures, 3000, 3000, 0.98);
    row("finishing begun", work_stage::finishing, 0, 1, 0.98);
    row("finished", work_stage::finishing, 1, 1, 1.0);
    // 4000 of 3000 counts as 3000 of 3000, so the share stops at 0.43, where the pictures begin.
    row("a count past its total stays in its stage", work_stage::writing_pages, 4000, 3000, 0.43);
    // With a total of 0 there is nothing to divide by, and the share is the start of the stage.
    row("a stage of no steps counts none", work_stage::drawing_pictures, 0, 0, 0.43);
}

void progress_test::request_share() {
    QFETCH(int, stage);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(double, share);
    // QCOMPARE allows doubles a tiny relative error, so sums such as 0.07 + 0.18 need not match to
    // the last bit. An expected 0.0 is matched by zero alone.
    QCOMPARE(app::request_share(static_cast<work_stage>(stage), done, total), share);
}

void progress_test::bar_covers_the_request_and_never_goes_back() {
    QWidget window;
    window.show();
    app::request_progress progress(window);
    QStringList seen;
    // Value and label are recorded as one string, so that a bar and a text out of step with each
    // other show up in the final comparison.
    const auto report = [&](work_stage stage, qint64 done, qint64 total) {
        QTest::qWait(60);  // past the dialog's pause between two updates
        QVERIFY(progress.report(stage, done, total));
        QProgressDialog* dialog = visible_dialog(window);
        QVERIFY(dialog);
        seen << QStringLiteral("%1 %2").arg(dialog->value()).arg(dialog->labelText());
    };
    QTest::qWait(500);  // the dialog shows from the first report on
    report(work_stage::generating_mazes, 1500, 3000);
    report(work_stage::generating_mazes, 3000, 3000);
    // 0.07 + 0.36 * 1033 / 3000 is 0.19396, or 193.96 thousandths. The bar shows 193: the fraction
    // is cut off, not rounded.
    report(work_stage::writing_pages, 1033, 3000);
    // This stage has no share of its own. The label changes while the bar stays at 193, although
    // the report says 0 of 1.
    report(work_stage::writing_to_disk, 0, 1);  // a wait for the disk between two pages
    report(work_stage::drawing_pictures, 1500, 3000);
    report(work_stage::drawing_pictures, 3000, 3000);
    // By itself this report would mean 430. Neither the bar nor the label follows it back: both
    // stay as the last picture left them, at 980.
    report(work_stage::writing_pages, 3000, 3000);  // an earlier stage heard from again
    report(work_stage::finishing, 0, 1);
    report(work_stage::writing_to_disk, 0, 1);
    // The end is shown at once, however soon it follows the last update.
    QVERIFY(progress.report(work_stage::finishing, 1, 1));
    // Read straight after the report, without the wait the lambda makes, so an update held back by
    // the pause would be missing here.
    seen << QStringLiteral("%1 %2").arg(visible_dialog(window)->value()).arg(visible_dialog(window)->labelText());
    QCOMPARE(seen, (QStringList{
                       QStringLiteral("35 Generando los laberintos: 1500 de 3000"),
                       QStringLiteral("70 Generando los laberintos: 3000 de 3000"),
                       QStringLiteral("193 Preparando las páginas: 1033 de 3000"),
                       QStringLiteral("193 Escribiendo en el disco…"),
                       QStringLiteral("705 Guardando las páginas: 1500 de 3000"),
                       QStringLiteral("980 Guardando las páginas: 3000 de 3000"),
                       QStringLiteral("980 Guardando las páginas: 3000 de 3000"),
                       QStringLiteral("980 Terminando de guardar el documento…"),
                       QStringLiteral("980 Escribiendo en el disco…"),
                       QStringLiteral("1000 Terminando de guardar el documento…"),
                   }));
    // The bar counts thousandths of the request, which is why a share of 0.705 appears as 705.
    QCOMPARE(visible_dialog(window)->maximum(), 1000);
}

void progress_test::dialog_first_shown_in_a_wait_for_the_disk_starts_where_the_request_is() {
    // A short request on a slow disk: the dialog's pause ends while the disk is waited for.
    QWidget window;
    window.show();
    app::request_progress progress(window);
    // These three reports arrive before the wait below. The progress object has to remember how
    // far they got even if no dialog is there to show it.
    QVERIFY(progress.report(work_stage::generating_mazes, 3000, 3000));
    QVERIFY(progress.report(work_stage::writing_pages, 3000, 3000));
    QVERIFY(progress.report(work_stage::drawing_pictures, 1500, 3000));
    QTest::qWait(520);
    QVERIFY(progress.report(work_stage::writing_to_disk, 0, 1));
    QProgressDialog* dialog = visible_dialog(window);
    QVERIFY(dialog);
    // Half the pictures are 0.43 + 0.55 / 2 = 0.705. The disk report carries no such figure, so
    // the value can only come from the report before it.
    QCOMPARE(dialog->value(), 705);
    QCOMPARE(dialog->labelText(), QStringLiteral("Escribiendo en el disco…"));
}

void progress_test::what_a_screen_reader_hears_of_the_dialog() {
    QWidget window;
    window.show();
    app::request_progress progress(window);
    QTest::qWait(520);
    QVERIFY(progress.report(work_stage::generating_mazes, 1, 3));
    QProgressDialog* dialog = visible_dialog(window);
    QVERIFY(dialog);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(dialog);
    // The button takes no keyboard focus, as checked below, so the description is where a keyboard
    // user learns the way out.
    QCOMPARE(heard->text(QAccessible::Description), QStringLiteral("Pulse Escape para cancelar."));
    auto* bar = dialog->findChild<QProgressBar*>();
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name), QStringLiteral("Progreso de los laberintos"));
    // Out of the Tab order, so that Return never reaches it.
    QCOMPARE(dialog->findChild<QPushButton*>()->focusPolicy(), Qt::NoFocus);
}

// The two values that are not Qt keys pick other routes in keys_in_the_dialog, which tests for
// them before it sends any key.
void progress_test::keys_in_the_dialog_data() {
    QTest::addColumn<int>("key");  // 0: a click on "Cancelar"; -1: the dialog's own Escape shortcut
    QTest::addColumn<bool>("cancels");
    QTest::newRow("Return") << static_cast<int>(Qt::Key_Return) << false;
    QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter) << false;
    QTest::newRow("Space") << static_cast<int>(Qt::Key_Space) << false;
    QTest::newRow("Escape") << static_cast<int>(Qt::Key_Escape) << true;
    QTest::newRow("a click on Cancelar") << 0 << true;
    // On a desktop, Escape reaches the dialog as its shortcut rather than as a key press.
    QTest::newRow("Escape as the dialog's shortcut") << -1 << true;
}

void progress_test::keys_in_the_dialog() {
    QFETCH(int, key);
    QFETCH(bool, cancels);
    const auto window = long_.make_window();
    QVERIFY(generate_and_when_dialog_shows(*window, [key](QProgressDialog& dialog) {
        if (key == 0) {
            // The click goes straight to the button and needs no focus, so it works although the
            // button is outside the Tab order.
            QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
            return;
        }
        if (key < 0) {
            // Two shortcuts for one key would make the key do nothing at all.
            QList<QShortcut*> escapes = dialog.findChildren<QShortcut*>();
            // Only the list is filtered; the shortcuts themselves remain children of the dialog.
            // What is left are those bound to the platform's standard cancel key.
            escapes.removeIf([](QShortcut* s) { return s->key() != QKeySequence(QKeySequence::Cancel); });
            // The count also guards front() on the next line, since a failed QCOMPARE returns from
            // the lambda.
            QCOMPARE(escapes.size(), 1);
            // Raising the signal by hand runs whatever is connected to the shortcut, without going
            // through key delivery.
            emit escapes.front()->activated();
            return;
        }
        // Through the dialog's window, as the window system delivers a user's key: shortcuts
        // and the focused widget see it as they would on a desktop.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(dialog.windowHandle(), static_cast<Qt::Key>(key));
    }));
    // A cancel is silent: no popup and no request to open a document. A key that must not cancel
    // leaves the request to finish with both, in this order.
    QCOMPARE(long_.desktop.events, cancels ? QStringList() : (QStringList{testing::success_popup, testing::open_request}));
    // The file is checked as well as the events: nothing saved after a cancel, every requested
    // page otherwise.
    QCOMPARE(testing::saved_pages(), cancels ? 0 : long_request_pages);
}

void progress_test::no_popup_behind_the_dialog_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("popup");
    QTest::newRow("a generator failing after the dialog showed") << "generator" << testing::generic_popup;
    // An expected text ending in an ellipsis is only a beginning, because the rest of the message
    // varies.
    QTest::newRow("a failed save") << "save" << "popup error: Error | No se pudo crear '…";
    QTest::newRow("the success") << "" << testing::success_popup;
}

void progress_test::no_popup_behind_the_dialog() {
    QFETCH(QString, failure);
    QFETCH(QString, popup);
    // Failing ten pages before the end gives the dialog time to appear first, which is the case
    // under test.
    if (failure == QLatin1String("generator")) long_.fail_at_page = long_request_pages - 10;
    // A directory that already has the document's name makes the save fail, without relying on
    // file permissions.
    if (failure == QLatin1String("save")) QVERIFY(QDir().mkdir(QStringLiteral("laberinto.docx")));
    const auto window = long_.make_window();
    // The callback does nothing; the call is still checked, because a request that never showed
    // its dialog would prove nothing here.
    QVERIFY(generate_and_when_dialog_shows(*window, [](QProgressDialog&) {}));
    QVERIFY(!long_.desktop.popups().isEmpty());
    const QString shown = long_.desktop.popups().first();
    // chopped(1) drops the ellipsis, and the popup has to start with what remains. Without an
    // ellipsis the whole text must match.
    QVERIFY2(popup.endsWith(u'…') ? shown.startsWith(popup.chopped(1)) : shown == popup, qPrintable(shown));
    // Comparing with a list of one also requires that exactly one popup was recorded.
    QCOMPARE(long_.popup_states, QStringList{QStringLiteral("cursor normal, dialog hidden")});
    QVERIFY(!QApplication::overrideCursor());
}

void progress_test::cancelled_long_request_keeps_the_earlier_document() {
    const QByteArray earlier("el trabajo de ayer");
    QVERIFY(testing::write_file(QStringLiteral("laberinto.docx"), earlier));
    const auto window = long_.make_window();
    QVERIFY(generate_and_when_dialog_shows(*window, [](QProgressDialog& dialog) {
        // The label must already count towards the full number of pages, so the cancel lands in
        // the middle of the counted work.
        QVERIFY(dialog.labelText().contains(QStringLiteral(" de %1").arg(long_request_pages)));
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    }));
    QVERIFY(long_.desktop.events.isEmpty());
    QCOMPARE(testing::file_bytes(QStringLiteral("laberinto.docx")), earlier);
    // Hidden files are listed too, so a temporary file left by the cancelled save would be found
    // even under a dotted name.
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
    // Looks for any dialog still owned by the window, visible or not.
    QVERIFY(window->findChildren<QProgressDialog*>().isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    type_into(window->widgets().fields.value("pages"), QStringLiteral("1"));  // and the window is usable again
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    // The list was empty after the cancel, so both events belong to this second request.
    QCOMPARE(long_.desktop.events, (QStringList{testing::success_popup, testing::open_request}));
}

void progress_test::a_late_open_failure_waits_for_the_running_request() {
    const auto window = long_.make_window();
    type_into(window->widgets().fields.value("pages"), QStringLiteral("1"));
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    // The first request leaves behind a callback that reports its opener's failure. It must be set
    // before it is called during the second request below.
    QVERIFY(long_.late_open_failure);

    // The first document's opener fails while a second, long request shows its dialog.
    type_into(window->widgets().fields.value("pages"), QString::number(long_request_pages));
    // Starts as false, so the test passes only if the callback ran and found both conditions true.
    bool dialog_kept = false;
    QVERIFY(generate_and_when_dialog_shows(*window, [&](QProgressDialog&) {
        long_.late_open_failure(testing::recording_desktop::no_application);
        // The failure has been delivered by now. The dialog must still be up and no line written,
        // which shows that the report is being held back.
        dialog_kept = visible_dialog(*window) != nullptr && long_.desktop.lines().isEmpty();
    }));
    QVERIFY(dialog_kept);
    const QString opened = testing::open_request;
    // Two events from each request, in order, and only then the held failure: its line fifth and
    // its popup sixth.
    QCOMPARE(long_.desktop.events.mid(0, 4), (QStringList{testing::success_popup, opened, testing::success_popup, opened}));
    QCOMPARE(long_.desktop.events.mid(4, 1), QStringList{QStringLiteral("line: Error al guardar el documento: no se pudo abrir: abridor (código 3)")});
    // value() gives an empty string when the list is too short, so a missing popup fails the check
    // instead of reading past the end.
    QVERIFY(long_.desktop.events.value(5).startsWith(QStringLiteral("popup error: Error | El documento se ha guardado en '")));
    // Counting the matches against the size covers every popup of both requests, the late
    // failure's included.
    QCOMPARE(long_.popup_states.count(QStringLiteral("cursor normal, dialog hidden")), long_.popup_states.size());
}

// These tests show real widgets, so they need a full QApplication and its event loop.
QTEST_MAIN(progress_test)
#include "progress_test.moc"
