// Long requests in the real window: the progress dialog's place, width and bar, the keys that
// may and may not cancel, no pop-up behind the dialog or a busy cursor, a cancel that keeps
// the earlier document, and an open request's late failure that waits for the request.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/generator_window.h"
#include "support/fixtures.h"
#include "support/long_requests.h"
#include "support/window_fixtures.h"

using testing::type_into;

using testing::long_request_pages;
using testing::visible_dialog;

class progress_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    void init() { long_.start_afresh(); }

    void dialog_is_centred_wide_and_agrees_with_its_bar();
    void keys_in_the_dialog_data();
    void keys_in_the_dialog();
    void no_popup_behind_the_dialog_data();
    void no_popup_behind_the_dialog();
    void cancelled_long_request_keeps_the_earlier_document();
    void a_late_open_failure_waits_for_the_running_request();

private:
    std::unique_ptr<app::generator_window> make_window() { return long_.make_window(); }
    static bool generate_and_when_dialog_shows(app::generator_window& window,
                                               const std::function<void(QProgressDialog&)>& action) {
        return testing::long_requests::generate_and_when_dialog_shows(window, action);
    }

    QTemporaryDir folder_;
    testing::long_requests long_;
};

void progress_test::dialog_is_centred_wide_and_agrees_with_its_bar() {
    const auto window = make_window();
    QList<int> widths;
    QStringList disagreements;
    QTimer watch;
    connect(&watch, &QTimer::timeout, window.get(), [&] {
        QProgressDialog* dialog = visible_dialog(*window);
        if (!dialog) return;
        widths << dialog->width();
        const auto* label = dialog->findChild<QLabel*>();
        QVERIFY(label->sizeHint().width() <= label->width());  // the whole text is seen
        const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("(\\d+) de (\\d+)")).match(dialog->labelText());
        if (count.hasMatch() && dialog->maximum() > 0) {
            const double said = count.captured(1).toDouble() / count.captured(2).toDouble();
            const double shown = static_cast<double>(dialog->value()) / dialog->maximum();
            if (std::abs(said - shown) > 0.01) disagreements << dialog->labelText() + QStringLiteral(" at %1").arg(shown);
        }
    });
    watch.start(15);
    QPoint dialog_centre, window_centre;
    int title_width = 0, width = 0;
    QVERIFY(generate_and_when_dialog_shows(*window, [&](QProgressDialog& dialog) {
        dialog_centre = dialog.frameGeometry().center();
        window_centre = window->frameGeometry().center();
        QFont bold = dialog.font();
        bold.setBold(true);
        title_width = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
        width = dialog.width();
    }));
    watch.stop();
    QVERIFY2((dialog_centre - window_centre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("dialog at %1,%2; window at %3,%4").arg(dialog_centre.x()).arg(dialog_centre.y()).arg(window_centre.x()).arg(window_centre.y())));
    QVERIFY2(width > title_width + 100, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(title_width)));
    QVERIFY(widths.size() > 3);
    QCOMPARE(*std::min_element(widths.cbegin(), widths.cend()), *std::max_element(widths.cbegin(), widths.cend()));
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(u'\n')));
    QCOMPARE(long_.desktop.events.first(), testing::success_popup);
}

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
    const auto window = make_window();
    QVERIFY(generate_and_when_dialog_shows(*window, [key](QProgressDialog& dialog) {
        if (key == 0) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
            return;
        }
        if (key < 0) {
            // Two shortcuts for one key would make the key do nothing at all.
            QList<QShortcut*> escapes = dialog.findChildren<QShortcut*>();
            escapes.removeIf([](QShortcut* s) { return s->key() != QKeySequence(QKeySequence::Cancel); });
            QCOMPARE(escapes.size(), 1);
            emit escapes.front()->activated();
            return;
        }
        // Through the dialog's window, as the window system delivers a user's key: shortcuts
        // and the focused widget see it as they would on a desktop.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(dialog.windowHandle(), static_cast<Qt::Key>(key));
    }));
    QCOMPARE(long_.desktop.events, cancels ? QStringList() : (QStringList{testing::success_popup, testing::open_request}));
    QCOMPARE(testing::saved_pages(), cancels ? 0 : long_request_pages);
}

void progress_test::no_popup_behind_the_dialog_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("popup");
    QTest::newRow("a generator failing after the dialog showed") << "generator" << testing::generic_popup;
    QTest::newRow("a failed save") << "save" << "popup error: Error | Error al guardar el documento: …";
    QTest::newRow("the success") << "" << testing::success_popup;
}

void progress_test::no_popup_behind_the_dialog() {
    QFETCH(QString, failure);
    QFETCH(QString, popup);
    if (failure == QLatin1String("generator")) long_.fail_at_page = long_request_pages - 10;
    if (failure == QLatin1String("save")) QVERIFY(QDir().mkdir(QStringLiteral("laberinto.docx")));
    const auto window = make_window();
    QVERIFY(generate_and_when_dialog_shows(*window, [](QProgressDialog&) {}));
    QVERIFY(!long_.desktop.popups().isEmpty());
    const QString shown = long_.desktop.popups().first();
    QVERIFY2(popup.endsWith(u'…') ? shown.startsWith(popup.chopped(1)) : shown == popup, qPrintable(shown));
    QCOMPARE(long_.popup_states, QStringList{QStringLiteral("cursor normal, dialog hidden")});
    QVERIFY(!QApplication::overrideCursor());
}

void progress_test::cancelled_long_request_keeps_the_earlier_document() {
    const QByteArray earlier("el trabajo de ayer");
    QVERIFY(testing::write_file(QStringLiteral("laberinto.docx"), earlier));
    const auto window = make_window();
    QVERIFY(generate_and_when_dialog_shows(*window, [](QProgressDialog& dialog) {
        QVERIFY(dialog.labelText().contains(QStringLiteral(" de %1").arg(long_request_pages)));
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    }));
    QVERIFY(long_.desktop.events.isEmpty());
    QCOMPARE(testing::file_bytes(QStringLiteral("laberinto.docx")), earlier);
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
    QVERIFY(window->findChildren<QProgressDialog*>().isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    type_into(window->widgets().fields.value("pages"), QStringLiteral("1"));  // and the window is usable again
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    QCOMPARE(long_.desktop.events, (QStringList{testing::success_popup, testing::open_request}));
}

void progress_test::a_late_open_failure_waits_for_the_running_request() {
    const auto window = make_window();
    type_into(window->widgets().fields.value("pages"), QStringLiteral("1"));
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    QVERIFY(long_.late_open_failure);

    // The first document's opener fails while a second, long request shows its dialog.
    type_into(window->widgets().fields.value("pages"), QString::number(long_request_pages));
    bool dialog_kept = false;
    QVERIFY(generate_and_when_dialog_shows(*window, [&](QProgressDialog&) {
        long_.late_open_failure(testing::recording_desktop::no_application);
        dialog_kept = visible_dialog(*window) != nullptr && long_.desktop.lines().isEmpty();
    }));
    QVERIFY(dialog_kept);
    const QString opened = testing::open_request;
    QCOMPARE(long_.desktop.events.mid(0, 4), (QStringList{testing::success_popup, opened, testing::success_popup, opened}));
    QCOMPARE(long_.desktop.events.mid(4, 1), QStringList{QStringLiteral("line: Error al guardar el documento: no se pudo abrir: abridor (código 3)")});
    QVERIFY(long_.desktop.events.value(5).startsWith(QStringLiteral("popup error: Error | El documento se ha guardado en '")));
    QCOMPARE(long_.popup_states.count(QStringLiteral("cursor normal, dialog hidden")), long_.popup_states.size());
}

QTEST_MAIN(progress_test)
#include "progress_test.moc"
