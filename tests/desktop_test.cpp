// The real desktop's pop-ups, read through their widgets, its standard-output lines, and Qt's
// texts in Spanish.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include "app/desktop.h"
#include "app/focus_style.h"
#include "app/standard_streams.h"

class desktop_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(app::install_spanish_translations(translator_)); }
    void popups_data();
    void popups();
    void field_context_menu_speaks_spanish();
    void lost_line_does_not_silence_the_next();
    void focused_button_is_marked();

private:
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

    QString seen_title, seen_text;
    QStringList seen_buttons;
    int seen_icon = -1;
    bool modal = false;
    QTimer::singleShot(0, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen_title = box->windowTitle();
        seen_text = box->text();
        seen_icon = box->icon();
        modal = box->isModal() && box->parentWidget() == &window;
        for (QAbstractButton* button : box->buttons()) seen_buttons << button->text();
        QTest::keyClick(box, Qt::Key_Return);  // the one button is the default
    });
    desktop.show_popup(static_cast<worksheet::popup_kind>(kind), first, second);  // returns once dismissed

    QCOMPARE(seen_title, first);
    QCOMPARE(seen_text, second);
    QCOMPARE(seen_icon, icon);
    QCOMPARE(seen_buttons, QStringList{QStringLiteral("Aceptar")});
    QVERIFY(modal);
}

void desktop_test::field_context_menu_speaks_spanish() {
    QLineEdit field(QStringLiteral("texto"));
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("Deshacer")), qPrintable(texts.join(u'|')));
}

void desktop_test::lost_line_does_not_silence_the_next() {
    QWidget window;
    const worksheet::desktop_services desktop = app::real_desktop(window);
    app::guard_standard_streams();  // as the program starts: SIGPIPE ignored
    std::fflush(stdout);
    const int test_output = ::dup(STDOUT_FILENO);
    int unread[2], read_later[2];
    QVERIFY(::pipe(unread) == 0 && ::pipe(read_later) == 0);
    ::close(unread[0]);

    // Standard output first a pipe that nobody reads, then one that is read: no test macro
    // until the test's own output is back.
    ::dup2(unread[1], STDOUT_FILENO);
    desktop.write_line(QStringLiteral("perdida"));
    app::finish_diagnostic_lines(std::chrono::seconds(5));  // lines go out from a thread of their own
    ::dup2(read_later[1], STDOUT_FILENO);
    desktop.write_line(QStringLiteral("llega"));
    app::finish_diagnostic_lines(std::chrono::seconds(5));
    ::dup2(test_output, STDOUT_FILENO);
    for (const int descriptor : {test_output, unread[1], read_later[1]}) ::close(descriptor);

    char received[64] = {};
    const ssize_t size = ::read(read_later[0], received, sizeof received);
    ::close(read_later[0]);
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
                count += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) + std::abs(c.blue() - mark.blue()) < 60;
            }
        }
        return count;
    };
    const int perimeter = 2 * (90 + 30);  // the ring, antialiased, counts for well over half of it
    QVERIFY2(highlight_pixels(true) - highlight_pixels(false) > perimeter / 2,
             qPrintable(QStringLiteral("%1 against %2").arg(highlight_pixels(true)).arg(highlight_pixels(false))));
}

QTEST_MAIN(desktop_test)
#include "desktop_test.moc"
