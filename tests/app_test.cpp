// The real window under the offscreen platform, driven with keystrokes and clicks: requests
// read from the fields and their outcomes, failures that leave the fields alone and the
// keyboard in the field at fault, no second request while one runs, and the ways out.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/generator_window.h"
#include "support/fixtures.h"
#include "support/package_reader.h"
#include "support/recording_desktop.h"
#include "support/window_fixtures.h"

using testing::recording_desktop;

using testing::error_popup;
using testing::generic_popup;
using testing::saved_pages;
using testing::type_into;

namespace {

const QString success = testing::success_popup;
const QString opened = testing::open_request;

}  // namespace

class app_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void return_in_a_field_generates_once_per_press();
    void unexpected_failure_shows_the_popup_then_the_line();
    void no_second_request_while_one_runs();
    void exit_and_close_end_the_window_data();
    void exit_and_close_end_the_window();

private:
    // A window whose requests go to `desktop_`, with the real generator and writer.
    std::unique_ptr<app::generator_window> make_window(std::function<maze::maze_grid(int, int)> generator = {});

    QTemporaryDir folder_;
    recording_desktop desktop_;
};

void app_test::initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));  // the window writes into the current folder
}

void app_test::init() {
    QFile::remove(QStringLiteral("laberinto.docx"));
    desktop_ = {};
}

std::unique_ptr<app::generator_window> app_test::make_window(std::function<maze::maze_grid(int, int)> generator) {
    auto window = std::make_unique<app::generator_window>([this, generator](QWidget&) {
        app::request_services services = app::standard_services(desktop_.services());
        if (generator) services.generate_maze = generator;
        return services;
    });
    window->show();
    return window;
}

void app_test::requests_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QStringList>("events");  // a last event ending in "…" is matched as a prefix
    QTest::addColumn<int>("saved");           // pages of the document written, 0 for none
    QTest::addColumn<QString>("focus");       // the field that has the keyboard afterwards; "" for any

    // The order of the checks and every message are the parser's (request_test); these rows
    // show that the window reads each field into its place and shows what comes back.
    const QString ok_title = QStringLiteral("Ayuda al pez a llegar al agua");
    const QStringList done{success, opened};
    const QString too_small = error_popup(QStringLiteral("El tamaño mínimo del laberinto es 5x5"));
    QTest::newRow("defaults") << ok_title << "3" << "21" << "21" << done << 3 << "";
    QTest::newRow("title with surrounding spaces") << "  Mi ficha  " << "1" << "21" << "21" << done << 1 << "";
    QTest::newRow("empty title") << "" << "3" << "21" << "21" << QStringList{error_popup("El título no puede estar vacío")}
                                 << 0 << "title";
    QTest::newRow("title too long") << QString(121, u'W') << "3" << "21" << "21"
                                    << QStringList{error_popup("El título es demasiado largo: como máximo 120 caracteres")}
                                    << 0 << "title";
    QTest::newRow("few pages") << ok_title << "0" << "21" << "21"
                               << QStringList{error_popup("El número de páginas debe ser al menos 1")} << 0 << "pages";
    QTest::newRow("width 21.0") << ok_title << "1" << "21.0" << "21"
                                << QStringList{error_popup("Ancho: \"21.0\" no es un número entero.")} << 0 << "width";
    QTest::newRow("bad height") << ok_title << "1" << "21" << "2 1"
                                << QStringList{error_popup("Alto: \"2 1\" no es un número entero.")} << 0 << "height";
    QTest::newRow("height too small") << ok_title << "1" << "21" << "3" << QStringList{too_small} << 0 << "height";
    QTest::newRow("both too small: the width") << ok_title << "1" << "3" << "3" << QStringList{too_small} << 0 << "width";
    QTest::newRow("pages beyond memory")
        << ok_title << "1000000000000" << "21" << "21"
        << QStringList{generic_popup, "line: Error: no hay memoria suficiente para 1000000000000 páginas de 21x21 celdas…"}
        << 0 << "";
}

void app_test::requests() {
    QFETCH(QString, title);
    QFETCH(QString, pages);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QStringList, events);
    QFETCH(int, saved);
    QFETCH(QString, focus);

    const auto window = make_window();
    const auto& fields = window->widgets().fields;
    type_into(fields.value("title"), title);
    type_into(fields.value("pages"), pages);
    type_into(fields.value("width"), width);
    type_into(fields.value("height"), height);
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);

    QCOMPARE(desktop_.events.size(), events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].endsWith(u'…')) {
            QVERIFY2(desktop_.events[i].startsWith(events[i].chopped(1)), qPrintable(desktop_.events[i]));
        } else {
            QCOMPARE(desktop_.events[i], events[i]);
        }
    }
    QCOMPARE(saved_pages(), saved);
    if (saved > 0) {
        const auto package = testing::read_package(QStringLiteral("laberinto.docx"));
        const auto body = testing::read_body(package->value(QStringLiteral("word/document.xml")).data);
        QCOMPARE(body.paragraphs.front().text, title.trimmed());
    }
    // The program never writes to the fields.
    const app::field_values after = window->field_texts();
    QCOMPARE(after.title, title);
    QCOMPARE(after.pages, pages);
    QCOMPARE(after.width, width);
    QCOMPARE(after.height, height);
    QVERIFY(window->isVisible());
    // After a value failure the keyboard is in the field at fault, its whole text selected, so
    // that typing replaces it.
    if (!focus.isEmpty()) {
        QLineEdit* field = fields.value(focus);
        QCOMPARE(window->focusWidget(), field);
        QCOMPARE(field->selectedText(), field->text());
    }
}

void app_test::return_in_a_field_generates_once_per_press() {
    const auto window = make_window();
    QLineEdit* width = window->widgets().fields.value("width");
    QTest::keyClick(width, Qt::Key_Return);
    QCOMPARE(desktop_.events, (QStringList{success, opened}));
    QCOMPARE(saved_pages(), 3);

    // Return held down: the repeats of the key are not further presses.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    for (int i = 0; i < 20; ++i) QApplication::sendEvent(width, &repeat);
    QCOMPARE(desktop_.events.size(), 2);
}

void app_test::unexpected_failure_shows_the_popup_then_the_line() {
    int calls = 0;
    const auto window = make_window([&calls](int width, int height) {
        if (++calls == 2) throw std::runtime_error("el generador falló");
        return maze::generate_maze(width, height);
    });
    QTest::mouseClick(window->widgets().buttons.value("Generar"), Qt::LeftButton);
    QCOMPARE(desktop_.events, (QStringList{generic_popup, QStringLiteral("line: Error: el generador falló")}));
    QCOMPARE(saved_pages(), 0);
    QCOMPARE(window->field_texts().pages, QStringLiteral("3"));
}

void app_test::no_second_request_while_one_runs() {
    std::unique_ptr<app::generator_window> window;
    int requests = 0;
    window = std::make_unique<app::generator_window>([&](QWidget&) {
        app::request_services services = app::standard_services(desktop_.services());
        const auto show = services.desktop.show_popup;
        // A press of "Generar" that reaches the window while its pop-up is open.
        services.desktop.show_popup = [&window, show](auto kind, const QString& first, const QString& second) {
            show(kind, first, second);
            window->generate();
        };
        const auto generate = services.generate_maze;
        services.generate_maze = [&requests, generate](int w, int h) {
            ++requests;
            return generate(w, h);
        };
        return services;
    });
    window->show();
    window->generate();
    QCOMPARE(requests, 3);
    QCOMPARE(desktop_.events, (QStringList{success, opened}));
    window->generate();  // once it has finished, the next press is a new request
    QCOMPARE(requests, 6);
}

void app_test::exit_and_close_end_the_window_data() {
    QTest::addColumn<bool>("by_button");
    QTest::newRow("Salir") << true;
    QTest::newRow("the window's close button") << false;
}

void app_test::exit_and_close_end_the_window() {
    QFETCH(bool, by_button);
    const auto window = make_window();
    QTimer::singleShot(0, window.get(), [&] {
        if (by_button) {
            QTest::mouseClick(window->widgets().buttons.value("Salir"), Qt::LeftButton);
        } else {
            window->close();
        }
    });
    QTimer guard;  // the window failed to end the loop
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window->isVisible());
    QVERIFY(desktop_.events.isEmpty());
}

QTEST_MAIN(app_test)
#include "app_test.moc"
