// The window while a long request runs: the form takes no input of any kind (Escape in it
// stops the request), and a close from the window manager waits for the request to end.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "support/long_requests.h"

class busy_window_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(testing::enter_scratch_folder()); }
    void init() { long_.start_afresh(); }

    void the_form_takes_no_input_and_escape_cancels();
    void close_during_a_request_closes_after_it_data();
    void close_during_a_request_closes_after_it();

private:
    testing::long_requests long_;
};

void busy_window_test::the_form_takes_no_input_and_escape_cancels() {
    const auto window = long_.make_window();
    QLineEdit* title = window->widgets().fields.value("title");
    const QString before = title->text();
    bool menu_opened = false;
    QTimer::singleShot(100, window.get(), [&] {
        // Before any dialog: typing, clicks, the context menu, an input method's text and a
        // drop are held back from the form, and Escape stops the request.
        QTest::keyClicks(title, QStringLiteral("xyz"));
        QTest::mouseClick(window->widgets().buttons.value("Salir"), Qt::LeftButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
        QApplication::sendEvent(title, &menu);
        menu_opened = QApplication::activePopupWidget() != nullptr;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("IME"));
        QApplication::sendEvent(title, &composed);
        QMimeData dropped;
        dropped.setText(QStringLiteral("DROP"));
        QDropEvent drop(QPointF(title->rect().center()), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &drop);
        QTest::keyClick(title, Qt::Key_Escape);
    });
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    QCOMPARE(title->text(), before);
    QVERIFY(!menu_opened);
    QVERIFY(window->isVisible());
    QVERIFY(long_.desktop.events.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("laberinto.docx")));
}

void busy_window_test::close_during_a_request_closes_after_it_data() {
    QTest::addColumn<int>("after_ms");
    QTest::newRow("before the dialog shows") << 100;
    QTest::newRow("while the dialog shows") << 800;
}

void busy_window_test::close_during_a_request_closes_after_it() {
    QFETCH(int, after_ms);
    const auto window = long_.make_window();
    bool open_during_request = false;
    bool dialog_as_expected = false;
    QTimer::singleShot(after_ms, window.get(), [&] {
        dialog_as_expected = (testing::visible_dialog(*window) != nullptr) == (after_ms >= 800);
        window->close();  // as the window manager's close button asks it
        open_during_request = window->isVisible();
    });
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    QVERIFY(open_during_request);
    QVERIFY2(dialog_as_expected, "the close came at another moment of the request than the row says");
    QCOMPARE(long_.desktop.events, (QStringList{testing::success_popup, testing::open_request}));
    QCOMPARE(testing::saved_pages(), testing::long_request_pages);
    QVERIFY(!window->isVisible());  // closed once the request and its pop-up were done
}

QTEST_MAIN(busy_window_test)
#include "busy_window_test.moc"
