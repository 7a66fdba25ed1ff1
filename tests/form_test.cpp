// The form as plain data, and the window built from it: defaults, sizes, fonts, the keyboard
// order and the names a screen reader reads.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "app/form_layout.h"
#include "app/generator_window.h"
#include "support/recording_desktop.h"

using app::element_kind;

// Checks the form at two levels: the rows that app::create_layout() returns as plain data, and the
// live window that app::generator_window builds. Window tests take a new window from
// make_window(), whose services come from desktop_, so a popup can be read back as recorded text;
// init() resets that record before each test row. Fields are reached through window->widgets() by
// their key and buttons by their text, while labels are searched for among the window's children
// by the text they show.
class form_test : public QObject {
    Q_OBJECT

private slots:
    void init() { desktop_ = {}; }
    void layout_data();
    void layout();
    void window_opens_with_defaults_and_keyboard_order();
    void fields_are_named_by_their_labels();
    void window_is_a_frame_and_the_caption_labels_its_fields();
    void buttons_answer_the_keyboard_data();
    void buttons_answer_the_keyboard();
    void form_keeps_its_shape_when_enlarged();

private:
    // The caller owns the window, and it must go before desktop_, on which its services are built;
    // a local variable in a test ensures that. show() does not wait for the window system, so
    // tests that depend on focus or enlarging first wait until the window is exposed.
    std::unique_ptr<app::generator_window> make_window() {
        auto window = std::make_unique<app::generator_window>(
            [this](QWidget&) { return app::standard_services(desktop_.services()); });
        window->show();
        return window;
    }
    testing::recording_desktop desktop_;
};

// One row for each element, found by its place in the layout. The kind travels as an int, so
// element_kind needs no meta type. Labels and buttons have an empty key; only fields carry one.
void form_test::layout_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSize>("size");  // (columns, rows); invalid: the toolkit's default
    const auto label = static_cast<int>(element_kind::label);
    const auto field = static_cast<int>(element_kind::field);
    const auto button = static_cast<int>(element_kind::button);
    QTest::newRow("title label") << 0 << 0 << label << "Título del laberinto:" << "" << QSize(15, 1);
    QTest::newRow("title field") << 0 << 1 << field << "Ayuda al pez a llegar al agua" << "title" << QSize();
    QTest::newRow("pages label") << 1 << 0 << label << "Número de páginas:" << "" << QSize(15, 1);
    QTest::newRow("pages field") << 1 << 1 << field << "3" << "pages" << QSize(5, 1);
    QTest::newRow("size caption") << 2 << 0 << label << "Tamaño del laberinto" << "" << QSize();
    QTest::newRow("width label") << 3 << 0 << label << "Ancho:" << "" << QSize(15, 1);
    QTest::newRow("width field") << 3 << 1 << field << "21" << "width" << QSize(5, 1);
    QTest::newRow("height label") << 4 << 0 << label << "Alto:" << "" << QSize(15, 1);
    QTest::newRow("height field") << 4 << 1 << field << "21" << "height" << QSize(5, 1);
    QTest::newRow("generate button") << 5 << 0 << button << "Generar" << "" << QSize();
    QTest::newRow("exit button") << 5 << 1 << button << "Salir" << "" << QSize();
    QTest::newRow("credit") << 6 << 0 << label << "Velkarima" << "" << QSize();
}

void form_test::layout() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QSize, size);
    const auto rows = app::create_layout();
    QCOMPARE(rows.size(), std::size_t{7});
    // The lengths add up to 12, the number of rows in layout_data(), so no element goes unchecked.
    // This shape is verified before the indexing below, which relies on it.
    const std::vector<std::size_t> lengths{2, 2, 1, 2, 2, 2, 1};
    for (std::size_t r = 0; r < rows.size(); ++r) QCOMPARE(rows[r].size(), lengths[r]);

    const app::form_element& element = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    QCOMPARE(static_cast<int>(element.kind), kind);
    QCOMPARE(element.text, text);
    QCOMPARE(element.key, key);
    // QCOMPARE leaves the function on a mismatch, so the size is dereferenced below only when it
    // is present. A default QSize() is -1 by -1 and counts as invalid, which stands for no size.
    QCOMPARE(element.size.has_value(), size.isValid());
    if (size.isValid()) QCOMPARE((app::text_size{size.width(), size.height()}), *element.size);

    // Worked out from the text rather than given as a column, so the rows for other elements also
    // check that they have no font of their own.
    const bool caption = text == QStringLiteral("Tamaño del laberinto");
    QCOMPARE(element.font.has_value(), caption);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    if (caption) QCOMPARE(*element.font, (app::font_spec{QStringLiteral("Helvetica"), 10, true}));
    const bool credit = text == QLatin1String("Velkarima");
    // Equality with a bool checks both directions: the credit must be right-justified and full
    // width, and no other element may be.
    QCOMPARE(element.justify == app::justification::right, credit);
    QCOMPARE(element.full_width, credit);
}

void form_test::window_opens_with_defaults_and_keyboard_order() {
    const auto window = make_window();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Generador de Laberintos"));
    const app::field_values texts = window->field_texts();
    QCOMPARE(texts.title, QStringLiteral("Ayuda al pez a llegar al agua"));
    QCOMPARE(texts.pages, QStringLiteral("3"));
    QCOMPARE(texts.width, QStringLiteral("21"));
    QCOMPARE(texts.height, QStringLiteral("21"));

    const auto& fields = window->widgets().fields;
    const auto& buttons = window->widgets().buttons;
    // Focus arrives through the window system some time after showing, so the comparison is
    // retried until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), fields.value("title"));
    // Begins with the second field because the title already has the focus. Each Tab goes to
    // whichever widget holds the focus at that moment, so one wrong step stops the test there.
    const QList<QWidget*> order{fields.value("pages"), fields.value("width"), fields.value("height"),
                                buttons.value("Generar"), buttons.value("Salir")};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // The fields start at one x; the credit line ends at the window's right edge.
    const int x = fields.value("title")->x();
    for (const char* key : {"pages", "width", "height"}) QCOMPARE(fields.value(key)->x(), x);
    // Counts the labels recognised in the loop. Without it, a label that is missing or has another
    // text would skip its checks unnoticed.
    int checked = 0;
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Velkarima")) {
            QVERIFY(label->alignment() & Qt::AlignRight);
            // Both geometries are relative to the parent widget; the title field's right edge
            // stands for the right edge of the form.
            QCOMPARE(label->geometry().right(), fields.value("title")->geometry().right());
            ++checked;
        }
        if (label->text() == QStringLiteral("Tamaño del laberinto")) {
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pointSize(), 10);
            ++checked;
        }
    }
    QCOMPARE(checked, 2);
}

// Looks up each field as assistive technology would and expects the visible label's full text as
// its name, colon included.
void form_test::fields_are_named_by_their_labels() {
    const auto window = make_window();
    const QMap<QString, QString> names{{"title", "Título del laberinto:"},
                                       {"pages", "Número de páginas:"},
                                       {"width", "Ancho:"},
                                       {"height", "Alto:"}};
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(window->widgets().fields.value(it.key()));
        // An unknown key makes value() return a null widget, and the query then returns null, so
        // this stops the test before the pointer is used.
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), it.value());
    }
}

void form_test::window_is_a_frame_and_the_caption_labels_its_fields() {
    const auto window = make_window();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    QVERIFY(frame);
    QCOMPARE(frame->role(), QAccessible::Window);  // a frame to AT-SPI, not a filler
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Generador de Laberintos"));
    // The program too, although its application name is the menu entry's id.
    QCoreApplication::setApplicationName(QStringLiteral("org.velkarima.GeneradorLaberintos"));
    QCOMPARE(QAccessible::queryAccessibleInterface(QCoreApplication::instance())->text(QAccessible::Name),
             QStringLiteral("Generador de Laberintos"));

    QLabel* caption = nullptr;
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Tamaño del laberinto")) caption = label;
    }
    QVERIFY(caption);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(caption);
    QCOMPARE(heard->role(), QAccessible::StaticText);
    QCOMPARE(heard->text(QAccessible::Name), caption->text());
    // The caption is related to the two labels, not to the fields, and the list comparison also
    // fixes their order. The fields carry the caption as their description instead, so that their
    // names remain "Ancho:" and "Alto:".
    QStringList labelled;
    for (const auto& [other, relation] : heard->relations(QAccessible::Labelled)) labelled << other->text(QAccessible::Name);
    QCOMPARE(labelled, (QStringList{QStringLiteral("Ancho:"), QStringLiteral("Alto:")}));
    for (const char* key : {"width", "height"}) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(window->widgets().fields.value(key));
        QCOMPARE(field->text(QAccessible::Description), caption->text());
    }
    // The other fields stand under no caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(window->widgets().fields.value("pages"))->text(QAccessible::Description), QString());
}

void form_test::buttons_answer_the_keyboard_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* button : {"Generar", "Salir"}) {
        // Return is the main key and Enter the one on the keypad, which Qt reports as different
        // keys. Three keys on two buttons give six rows, such as "Return on Generar". Only the
        // first entry spells out std::pair; the others convert to the type deduced from it.
        for (const auto& [name, key] : {std::pair{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on %2").arg(QLatin1String(name), QLatin1String(button))))
                << QString::fromLatin1(button) << static_cast<int>(key);
        }
    }
}

void form_test::buttons_answer_the_keyboard() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // Generating saves 'laberinto.docx' under a relative name, so the working folder is moved to a
    // temporary one to keep the file out of the caller's folder.
    QDir::setCurrent(folder.path());
    // Declared after `folder` and so run before its destructor: the process has left the temporary
    // folder by the time it is deleted.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    const auto window = make_window();
    QPushButton* pressed = window->widgets().buttons.value(button);
    pressed->setFocus();
    QTest::keyClick(pressed, static_cast<Qt::Key>(key));
    if (button == QLatin1String("Generar")) {
        // Compared straight after the key click with no waiting, so the mazes must be generated
        // and saved, and the popup recorded, before keyClick() returns.
        QCOMPARE(desktop_.popups(), QStringList{QStringLiteral("popup information: ¡Éxito! | Los laberintos se han "
                                                             "guardado correctamente en 'laberinto.docx'")});
        QVERIFY(window->isVisible());
    } else {
        // Leaving must close the window without recording any event, which rules out a question or
        // a message on the way out.
        QVERIFY(desktop_.events.isEmpty());
        QVERIFY(!window->isVisible());
    }
}

void form_test::form_keeps_its_shape_when_enlarged() {
    const auto window = make_window();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The tops of the four field rows and of the button row, read anew at each call, so the same
    // lambda measures before and after the resize.
    const auto rows_at = [&] {
        QList<int> tops;
        for (const char* key : {"title", "pages", "width", "height"}) tops << window->widgets().fields.value(key)->y();
        tops << window->widgets().buttons.value("Generar")->y();
        return tops;
    };
    const QList<int> natural = rows_at();
    QLabel* credit = nullptr;
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Velkarima")) credit = label;
    }
    QVERIFY(credit);
    // Measured from the bottom of the button to the top of the credit line. Comparing this
    // distance later shows that extra height does not open up between them.
    const int credit_gap = credit->y() - window->widgets().buttons.value("Generar")->geometry().bottom();

    window->resize(900, 600);
    // The window system may apply the new size later, so the test waits for it before measuring
    // again.
    QTRY_COMPARE(window->width(), 900);
    QCOMPARE(rows_at(), natural);  // the rows stay where they were, together
    QCOMPARE(credit->y() - window->widgets().buttons.value("Generar")->geometry().bottom(), credit_gap);
    // The credit line stays right-justified under the form, across the whole width.
    QVERIFY(credit->alignment() & Qt::AlignRight);
    QCOMPARE(credit->geometry().right(), window->widgets().fields.value("title")->geometry().right());
    // Allows a small margin at the right. right() is the last column inside the widget, so a
    // credit line ending at column 888 of a 900 wide window would leave 12.
    QVERIFY(window->width() - credit->geometry().right() < 30);
}

// Creates a full QApplication, which the widgets, the focus and the accessibility queries need.
QTEST_MAIN(form_test)
#include "form_test.moc"
