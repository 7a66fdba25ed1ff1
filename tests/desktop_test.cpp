// The real desktop's pop-ups, read through their widgets, its standard-output lines, and Qt's
// texts in Spanish.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <unistd.h>

#include "app/desktop.h"
#include "app/focus_style.h"
#include "app/generator_window.h"
#include "app/standard_streams.h"
#include "support/recording_desktop.h"
#include "support/window_fixtures.h"

// Exercises the real desktop services and the generator window through live widgets, then checks
// what a user would see and where the keyboard goes. Showing a pop-up blocks until it is
// dismissed, so the pop-up tests set a timer first, read and dismiss the box from inside the
// nested event loop, and compare the collected values afterwards. Button and menu texts depend on
// the translator installed before the first test. The remaining tests redirect the process's own
// standard output and draw a button straight through the style.
class desktop_test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and runs none of them if it fails.
    void initTestCase() { QVERIFY(app::install_spanish_translations(translator_)); }
    void popups_data();
    void popups();
    void texts_are_never_markup();
    void popup_keeps_the_keyboard_data();
    void popup_keeps_the_keyboard();
    void field_context_menu_speaks_spanish();
    void lost_line_does_not_silence_the_next();
    void focused_button_is_marked();

private:
    // A member, so that it lives through all the tests: an application uses an installed
    // translator without owning it.
    QTranslator translator_;
};

void desktop_test::popups_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << static_cast<int>(worksheet::popup_kind::error) << "Error"
                           << "El título no puede estar vacío" << static_cast<int>(QMessageBox::Critical);
    QTest::newRow("success") << static_cast<int>(worksheet::popup_kind::information) << "¡Éxito!"
                             << "Los laberintos se han guardado correctamente en 'laberinto.docx'"
                             << static_cast<int>(QMessageBox::Information);
}

void desktop_test::popups() {
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, icon);
    QWidget window;
    window.show();
    const worksheet::desktop_services desktop = app::real_desktop(window);

    QString seen_title, seen_text, seen_message;
    QStringList seen_buttons, bold_texts;
    // No message box icon has the value -1, so a box that was never read cannot pass the icon
    // comparison.
    int seen_icon = -1;
    bool modal = false;
    Qt::WindowType type = Qt::Widget;
    // Queued before the pop-up opens; it fires once the pop-up's own event loop runs, when the box
    // is the active modal widget.
    QTimer::singleShot(0, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen_title = box->windowTitle();
        seen_text = box->text();
        seen_message = box->informativeText();
        seen_icon = box->icon();
        modal = box->isModal() && box->parentWidget() == &window;
        type = box->windowType();
        for (QAbstractButton* button : box->buttons()) seen_buttons << button->text();
        // Only visible bold labels count, so the later comparison proves both that the heading is
        // bold and that the second text is not.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->isVisible() && label->font().bold()) bold_texts << label->text();
        }
        QTest::keyClick(box, Qt::Key_Return);  // the one button is the default
    });
    desktop.show_popup(static_cast<worksheet::popup_kind>(kind), first, second);  // returns once dismissed

    // The first text is the title and, for desktops that show no title, the box's bold heading.
    QCOMPARE(seen_title, first);
    QCOMPARE(seen_text, first);
    QCOMPARE(bold_texts, QStringList{first});
    QCOMPARE(seen_message, second);
    QCOMPARE(seen_icon, icon);
    QCOMPARE(seen_buttons, QStringList{QStringLiteral("Aceptar")});
    QVERIFY(modal);
    QCOMPARE(type, Qt::Dialog);  // not a sheet, which a Wayland frame leaves bare
}

void desktop_test::texts_are_never_markup() {
    QWidget window;
    window.show();
    const worksheet::desktop_services desktop = app::real_desktop(window);
    QStringList formats;
    QTimer::singleShot(0, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            // The argument fills only the suffix, so a percent sign in the label's text would be
            // left alone. Qt::PlainText is 0, so the heading is recorded as "<i>Error</i>: 0".
            // Labels without text, such as one holding just an icon, are passed over.
            if (!label->text().isEmpty()) formats << label->text() + QStringLiteral(": %1").arg(label->textFormat());
        }
        // Ends the box's event loop; until then the call to show_popup below does not return.
        box->accept();
    });
    desktop.show_popup(worksheet::popup_kind::error, QStringLiteral("<i>Error</i>"), QStringLiteral("No se pudo abrir '/tmp/<b>a</b>.docx'"));
    const QString plain = QString::number(Qt::PlainText);
    QCOMPARE(formats, (QStringList{QStringLiteral("<i>Error</i>: ") + plain,
                                   QStringLiteral("No se pudo abrir '/tmp/<b>a</b>.docx': ") + plain}));
}

namespace {

// A click as a desktop delivers it: the window manager activates the clicked window, then the
// press and release reach it through the window system.
void click_as_a_desktop_does(QWidget& button) {
    QWindow* window = button.window()->windowHandle();
    window->requestActivate();
    // Lets the activation take effect before the press arrives.
    QCoreApplication::processEvents();
    // Aimed at the QWindow rather than the widget, so that Qt applies modal blocking as it does to
    // real input; a click sent to the widget itself would bypass it. The button's centre is
    // therefore converted to the window's coordinates.
    QTest::mouseClick(window, Qt::LeftButton, {}, button.mapTo(button.window(), button.rect().center()));
}

}  // namespace

void desktop_test::popup_keeps_the_keyboard_data() {
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("click_while_working");  // else once the pop-up is up
    QTest::addColumn<QString>("first");
    QTest::newRow("second click while the mazes are made") << "2" << true << "¡Éxito!";
    QTest::newRow("second click on the window behind the success") << "2" << false << "¡Éxito!";
    QTest::newRow("second click on the window behind an error") << "0" << false << "Error";
}

void desktop_test::popup_keeps_the_keyboard() {
    QFETCH(QString, pages);
    QFETCH(bool, click_while_working);
    QFETCH(QString, first);
    QTemporaryDir folder;  // the worksheet goes there, and the current folder is back after
    // Declared after the folder and so destroyed before it: the process leaves the temporary
    // folder before that is removed.
    const auto back = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(folder.path()));
    testing::recording_desktop recorder;
    // Holds the one click still to be made during generation. In the other rows it starts false,
    // and the final check on it holds trivially.
    bool click_pending = click_while_working;
    // The services refer to the window while it is still being constructed, but only the maze
    // callback uses it, once a request is running.
    app::generator_window window([&](QWidget& parent) {
        app::request_services services = app::standard_services(app::real_desktop(parent));
        // Recorded instead of carried out, so the finished worksheet is not opened on the machine
        // running the test.
        services.desktop.open_file = recorder.services().open_file;
        services.generate_maze = [&](int width, int height) {
            // The flag is cleared before the click, because clicking processes events and could
            // lead back here. With two pages, only the first maze triggers a click.
            if (std::exchange(click_pending, false)) click_as_a_desktop_does(*window.widgets().buttons.value("Generar"));
            return maze::generate_maze(width, height);
        };
        return services;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testing::type_into(window.widgets().fields.value("pages"), pages);
    QPushButton* generate = window.widgets().buttons.value("Generar");

    QList<QMessageBox*> boxes;  // every pop-up shown: one per request
    QString shown, active, focused;
    bool dismissed_by_return = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Most ticks find no box yet, or the one already handled; only a newly visible box goes
        // further.
        if (!box || !box->isVisible() || boxes.contains(box)) return;
        boxes << box;
        // A further pop-up is counted and closed at once, so an unwanted second request shows up
        // as a wrong count and not as a test that hangs.
        if (boxes.size() > 1) return box->accept();
        shown = box->text();
        if (!click_while_working) click_as_a_desktop_does(*generate);
        QTest::qWait(50);  // the window system settles
        active = QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString();
        const auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        focused = button ? button->text() : QString();
        // Sent to whichever window has the focus, not to the box: had the click behind taken the
        // keyboard, Return would miss the pop-up and the box would stay open.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);  // where the user's keys go
        dismissed_by_return = !box->isVisible();
        // Closes the box even when Return missed it, so the test can reach its comparisons.
        if (!dismissed_by_return) box->accept();
    });
    poll.start(10);
    QTest::mouseClick(generate, Qt::LeftButton);
    // Gives a request queued by the second click time to show its pop-up while the timer is still
    // polling.
    QTest::qWait(50);
    poll.stop();

    QCOMPARE(boxes.size(), 1);  // the second click started no second request
    QCOMPARE(shown, first);
    // A pop-up's window title is its first text, so this says that the pop-up is still the active
    // window.
    QCOMPARE(active, first);
    QCOMPARE(focused, QStringLiteral("Aceptar"));
    QVERIFY(dismissed_by_return);
    QVERIFY(!click_pending);
}

void desktop_test::field_context_menu_speaks_spanish() {
    QLineEdit field(QStringLiteral("texto"));
    // Qt hands the menu over to the caller, who must delete it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    // Action texts may carry a mnemonic mark and a shortcut, so the word is searched for within
    // them instead of compared whole.
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("Deshacer")), qPrintable(texts.join(u'|')));
}

void desktop_test::lost_line_does_not_silence_the_next() {
    QWidget window;
    const worksheet::desktop_services desktop = app::real_desktop(window);
    app::guard_standard_streams();  // as the program starts: SIGPIPE ignored
    // Empties the stdio buffer first, or the test's earlier output could end up in one of the
    // pipes.
    std::fflush(stdout);
    const int test_output = ::dup(STDOUT_FILENO);
    // With its reading end closed, the first pipe fails each write with EPIPE, given that SIGPIPE
    // is ignored.
    int unread[2], read_later[2];
    QVERIFY(::pipe(unread) == 0 && ::pipe(read_later) == 0);
    ::close(unread[0]);

    // Standard output first a pipe that nobody reads, then one that is read: no test macro
    // until the test's own output is back.
    ::dup2(unread[1], STDOUT_FILENO);
    desktop.write_line(QStringLiteral("perdida"));
    // Waiting before the next switch keeps the lost line from being written to the second pipe
    // instead.
    app::finish_diagnostic_lines(std::chrono::seconds(5));  // lines go out from a thread of their own
    ::dup2(read_later[1], STDOUT_FILENO);
    desktop.write_line(QStringLiteral("llega"));
    app::finish_diagnostic_lines(std::chrono::seconds(5));
    ::dup2(test_output, STDOUT_FILENO);
    // Every writing end has to be closed before the read: if no line had arrived, the read would
    // otherwise block instead of reporting end of file.
    for (const int descriptor : {test_output, unread[1], read_later[1]}) ::close(descriptor);

    char received[64] = {};
    const ssize_t size = ::read(read_later[0], received, sizeof received);
    ::close(read_later[0]);
    // A failed or empty read becomes an empty array, which does not match. The exact comparison
    // also shows that no part of the lost line arrived late.
    QCOMPARE(QByteArray(received, size > 0 ? static_cast<int>(size) : 0), QByteArray("llega\n"));
}

void desktop_test::focused_button_is_marked() {
    // Drawn with and without the keyboard, a button differs by a whole ring of highlight.
    app::focus_marking_style style;
    QPushButton button(QStringLiteral("Salir"));
    button.resize(90, 30);
    const auto highlight_pixels = [&](bool focused) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        // Focus is the one state that differs between the two drawings.
        option.state.setFlag(QStyle::State_HasFocus, focused);
        QImage image(button.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style.drawControl(QStyle::CE_PushButton, &option, &painter, &button);
        painter.end();
        const QColor mark = option.palette.color(QPalette::Highlight);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts a pixel whose three channel differences add up to less than 60:
                // differences of 10, 20 and 29 count, 20, 20 and 20 do not. This admits slightly
                // blended edge pixels.
                count += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) + std::abs(c.blue() - mark.blue()) < 60;
            }
        }
        return count;
    };
    const int perimeter = 2 * (90 + 30);  // the ring, antialiased, counts for well over half of it
    // The perimeter is 240, so focus must add more than 120 pixels. Subtracting the unfocused
    // count removes pixels that resemble the highlight anyway.
    QVERIFY2(highlight_pixels(true) - highlight_pixels(false) > perimeter / 2,
             qPrintable(QStringLiteral("%1 against %2").arg(highlight_pixels(true)).arg(highlight_pixels(false))));
}

QTEST_MAIN(desktop_test)
#include "desktop_test.moc"
