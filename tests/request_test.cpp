// The request without a window: field parsing, the order of the checks and the field each
// failure sends the user back to, and the handler's outcomes through a recording desktop.
#include <QTest>

#include <limits>

#include "app/generation_request.h"
#include "app/request_handler.h"
#include "support/recording_desktop.h"

using app::field_id;

// QtTest keeps the cells of a data table by meta-type, so this is what lets the at_fault column of
// checks_in_order_data hold a field_id and QFETCH read it back. The macro specialises a Qt
// template and has to stand outside any namespace.
Q_DECLARE_METATYPE(app::field_id)

class request_test : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its table by name: parses_data runs first, then parses once for
    // each row. Rename one and the other must follow, or the rows no longer reach their test.
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void checks_in_order_data();
    void checks_in_order();
    void handler_outcomes_data();
    void handler_outcomes();
};

// Texts that count as whole numbers. A number too big for 64 bits is not refused but held at the
// nearest limit, so that a later range check can call it too large or too small.
void request_test::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    QTest::newRow("plain") << "21" << qint64{21};
    QTest::newRow("plus sign") << "+5" << qint64{5};
    QTest::newRow("minus sign") << "-2" << qint64{-2};
    // The white space trimmed here includes a tab and a no-break space (U+00A0), not just the
    // plain space.
    QTest::newRow("surrounding white space") << " \t 3 \u00a0" << qint64{3};
    QTest::newRow("leading zeros") << "007" << qint64{7};
    QTest::newRow("minus zero") << "-0" << qint64{0};
    QTest::newRow("largest 64-bit") << "9223372036854775807" << top;
    // 2^63 comes back as 2^63 - 1, the same value as the row above, so the parsed number alone
    // cannot tell whether the entry was cut.
    QTest::newRow("one over saturates") << "9223372036854775808" << top;
    QTest::newRow("far over saturates") << "1000000000000000000000000000000" << top;
    // This magnitude is one more than the largest positive value, so reading the digits as a
    // positive number and then changing the sign would lose it.
    QTest::newRow("smallest 64-bit") << "-9223372036854775808" << bottom;
    QTest::newRow("one under saturates") << "-9223372036854775809" << bottom;
}

void request_test::parses() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(app::parse_integer_field(field_id::width, text), value);
}

void request_test::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The label is that of the width because rejects() parses each row as field_id::width; another
    // field there would need other messages here.
    const QString not_integer = QStringLiteral("Ancho: \"%1\" no es un número entero.");
    QTest::newRow("empty") << "" << "Ancho: el campo está vacío.";
    QTest::newRow("white space only") << "   " << "Ancho: el campo está vacío.";
    QTest::newRow("decimal point") << "21.0" << not_integer.arg("21.0");
    QTest::newRow("decimal comma") << "21,5" << not_integer.arg("21,5");
    QTest::newRow("letters") << "abc" << not_integer.arg("abc");
    QTest::newRow("sign alone") << "-" << not_integer.arg("-");
    QTest::newRow("two signs") << "+-3" << not_integer.arg("+-3");
    QTest::newRow("inner space") << "2 1" << not_integer.arg("2 1");
    // The quotation keeps the outer spaces, although they are ignored when a number is read.
    QTest::newRow("quoted as typed, spaces kept") << " x " << not_integer.arg(" x ");
    // Unicode classes these as digits too, so a general digit test would let them in; only 0 to 9
    // are accepted.
    QTest::newRow("digits of another script") << "٣" << not_integer.arg("٣");
    QTest::newRow("full-width digits") << "２１" << not_integer.arg("２１");
    // The literal holds a NUL, which QStringLiteral keeps because it takes the length from the
    // array. The text is four units, 7, NUL, 0x05 and x, and each control becomes one U+FFFD.
    QTest::newRow("control characters shown, not hidden") << QStringLiteral("7\x00\x05").left(3) + "x"
                                                           << not_integer.arg(QStringLiteral("7\uFFFD\uFFFDx"));
    // Of 51 characters the first 40 are quoted, then an ellipsis. The final x is what makes the
    // entry invalid: fifty nines alone would be held at the 64-bit limit.
    QTest::newRow("a long entry is shortened") << QString(50, u'9') + "x" << not_integer.arg(QString(40, u'9') + "…");
    // What cannot be seen is shown, so that a refused "3" does not look like a plain 3.
    const QString three_and_mark = not_integer.arg(QStringLiteral("3\uFFFD"));
    QTest::newRow("a zero-width space") << QStringLiteral("3\u200B") << three_and_mark;
    QTest::newRow("a direction mark") << QStringLiteral("3\u200E") << three_and_mark;
    QTest::newRow("a soft hyphen first") << QStringLiteral("\u00AD3") << not_integer.arg(QStringLiteral("\uFFFD3"));
    QTest::newRow("isolates") << QStringLiteral("\u20663\u2069") << not_integer.arg(QStringLiteral("\uFFFD3\uFFFD"));
    QTest::newRow("a combining mark") << QStringLiteral("3\u0301") << three_and_mark;
    QTest::newRow("a byte-order mark") << QStringLiteral("\uFEFF3") << not_integer.arg(QStringLiteral("\uFFFD3"));
    // U+E0001 takes two UTF-16 units, yet one mark is expected for it: the replacement goes by
    // code point, not by unit.
    QTest::newRow("a format character outside the basic plane, as one")
        << QStringLiteral("3") + QString::fromUcs4(U"\U000E0001", 1) << three_and_mark;
    QTest::newRow("a lone surrogate") << QStringLiteral("3") + QChar(0xD800) << three_and_mark;
}

// Both the text and the field are checked, since the field tells the window where to send the user
// back. An exception of another type is not caught here and so cannot pass for a refusal.
void request_test::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        app::parse_integer_field(field_id::width, text);
        // QFAIL records the failure and leaves the function, so a text wrongly accepted does not
        // reach the checks below.
        QFAIL("accepted");
    } catch (const app::value_failure& failure) {
        QCOMPARE(QString::fromStdString(failure.what()), message);
        QCOMPARE(failure.field(), field_id::width);
    }
}

// The rows pin the order of the checks by breaking two rules at once. The numbers are read first,
// pages before width; then come the empty title, the title's length and the number of pages. For
// the size, the minimum is tested on both sides before the maximum on either.
void request_test::checks_in_order_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("message");  // empty: accepted
    // Compared only when the request is refused; accepted rows carry field_id::title as a filler.
    QTest::addColumn<field_id>("at_fault");
    QTest::addColumn<QString>("accepted");  // "title|pages|width|height" of an accepted request

    const QString t = QStringLiteral("Ayuda al pez a llegar al agua");
    const QString empty_title = QStringLiteral("El título no puede estar vacío");
    const QString few_pages = QStringLiteral("El número de páginas debe ser al menos 1");
    const QString too_small = QStringLiteral("El tamaño mínimo del laberinto es 5x5");
    const QString too_large = QStringLiteral("El tamaño máximo del laberinto es 51x51");
    const QString huge = QStringLiteral("1000000000000000000000000000000");
    const auto ok = [](const char* what) { return QString::fromUtf8(what); };

    QTest::newRow("defaults") << t << "3" << "21" << "21" << "" << field_id::title << t + "|3|21|21";
    QTest::newRow("empty title") << "" << "3" << "21" << "21" << empty_title << field_id::title << "";
    QTest::newRow("title of spaces only") << "    " << "3" << "21" << "21" << empty_title << field_id::title << "";
    QTest::newRow("title of invisible characters only")
        << QStringLiteral("\u200B\u200E\u2066\u00AD\uFEFF") << "3" << "21" << "21" << empty_title << field_id::title << "";
    // U+3164 is a letter by its Unicode category though it draws nothing, so a test by category
    // alone would take this title as visible.
    QTest::newRow("title of controls and separators only")
        << QStringLiteral(" \t\x01\u2028\u3000\u3164 ") << "3" << "21" << "21" << empty_title << field_id::title << "";
    // One visible character is enough, and the invisible one before it stays in the accepted
    // title; the plain spaces of the next row are trimmed.
    QTest::newRow("title with something visible among them")
        << QStringLiteral("\u200B¡a!") << "1" << "21" << "21" << "" << field_id::title << QStringLiteral("\u200B¡a!|1|21|21");
    QTest::newRow("title with surrounding spaces") << "  Mi ficha  " << "1" << "21" << "21" << "" << field_id::title
                                                   << ok("Mi ficha|1|21|21");
    // The length limit counts characters as a reader sees them, after the title's own check.
    const QString too_long = QStringLiteral("El título es demasiado largo: como máximo 120 caracteres");
    // The message above and the rows below write 120 in figures, so a change of
    // max_title_characters has to be made there as well.
    const QString longest(app::max_title_characters, u'W');
    const auto times = [](qsizetype count, const QString& text) { return text.repeated(count); };
    QTest::newRow("title at the length limit") << longest << "1" << "21" << "21" << "" << field_id::title
                                               << longest + "|1|21|21";
    QTest::newRow("title one over the limit") << longest + "W" << "1" << "21" << "21" << too_long << field_id::title << "";
    // 124 characters are typed, but the length is taken after trimming: 120, just within the
    // limit.
    QTest::newRow("spaces around do not count") << "  " + longest + "  " << "1" << "21" << "21" << "" << field_id::title
                                                << longest + "|1|21|21";
    // 120 fish are 240 UTF-16 units, so a limit applied to QString::size() would refuse this
    // title.
    QTest::newRow("emoji count once, not as two UTF-16 units")
        << times(120, "🐟") << "1" << "21" << "21" << "" << field_id::title << times(120, "🐟") + "|1|21|21";
    QTest::newRow("a letter typed with its accent counts once")
        << times(120, "á") << "1" << "21" << "21" << "" << field_id::title << times(120, "á") + "|1|21|21";
    // Three people and two joiners make five code points, and 25 of these make 125, over 120.
    // Leaving out the joiners would give 75 and accept the title.
    QTest::newRow("an emoji sequence counts each of its parts")  // 25 x 5 code points
        << times(25, "👨‍👩‍👧") << "1" << "21" << "21" << too_long << field_id::title << "";
    // 200 characters would also break the length limit; the empty title is reported because that
    // check comes first.
    QTest::newRow("many invisible characters are still an empty title")
        << times(200, "​") << "1" << "21" << "21" << empty_title << field_id::title << "";
    QTest::newRow("a title too long is reported before too few pages")
        << longest + "W" << "0" << "21" << "21" << too_long << field_id::title << "";
    QTest::newRow("a bad number is reported before a title too long")
        << longest + "W" << "1" << "x" << "21" << "Ancho: \"x\" no es un número entero." << field_id::width << "";
    QTest::newRow("no pages") << t << "0" << "21" << "21" << few_pages << field_id::pages << "";
    QTest::newRow("negative pages") << t << "-2" << "21" << "21" << few_pages << field_id::pages << "";
    QTest::newRow("pages with spaces around") << t << " 3 " << "21" << "21" << "" << field_id::title << t + "|3|21|21";
    QTest::newRow("pages with a plus sign") << t << "+2" << "21" << "21" << "" << field_id::title << t + "|2|21|21";
    QTest::newRow("width 4") << t << "1" << "4" << "21" << too_small << field_id::width << "";
    QTest::newRow("width 52") << t << "1" << "52" << "21" << too_large << field_id::width << "";
    // An even size is kept as typed: the request holds 50, not a neighbouring odd number.
    QTest::newRow("width 50 is accepted") << t << "1" << "50" << "21" << "" << field_id::title << t + "|1|50|21";
    QTest::newRow("width 5, height 51") << t << "1" << "5" << "51" << "" << field_id::title << t + "|1|5|51";
    QTest::newRow("width 4, height 60: the minimum first") << t << "1" << "4" << "60" << too_small << field_id::width << "";
    // The width is over the maximum, but the height's minimum is tested before it, so the user is
    // sent to the height.
    QTest::newRow("width 60, height 4: the minimum, at the height") << t << "1" << "60" << "4" << too_small
                                                                    << field_id::height << "";
    QTest::newRow("height 4") << t << "1" << "21" << "4" << too_small << field_id::height << "";
    QTest::newRow("height 52") << t << "1" << "21" << "52" << too_large << field_id::height << "";
    QTest::newRow("width 21.0") << t << "1" << "21.0" << "21" << "Ancho: \"21.0\" no es un número entero."
                                << field_id::width << "";
    QTest::newRow("empty width") << t << "1" << "" << "21" << "Ancho: el campo está vacío." << field_id::width << "";
    QTest::newRow("letters in width, title empty too")
        << "" << "1" << "abc" << "21" << "Ancho: \"abc\" no es un número entero." << field_id::width << "";
    QTest::newRow("bad pages reported before bad width")
        << t << "tres" << "x" << "21" << "Número de páginas: \"tres\" no es un número entero." << field_id::pages << "";
    QTest::newRow("bad height") << t << "1" << "21" << "2 1" << "Alto: \"2 1\" no es un número entero."
                                << field_id::height << "";
    // The number is first held at the 64-bit limit and then fails the size check, so the user
    // reads that it is too large, not that it is no number.
    QTest::newRow("width of 10^30") << t << "1" << huge << "21" << too_large << field_id::width << "";
    QTest::newRow("pages of -10^30") << t << "-" + huge << "21" << "21" << few_pages << field_id::pages << "";
}

void request_test::checks_in_order() {
    QFETCH(QString, title);
    QFETCH(QString, pages);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, message);
    QFETCH(field_id, at_fault);
    QFETCH(QString, accepted);
    try {
        const app::generation_request request = app::parse_generation_request({title, pages, width, height});
        // A row that expects a message but gets a request stops here, before its empty accepted
        // text is compared.
        QVERIFY2(message.isEmpty(), "accepted");
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(request.title).arg(request.pages).arg(request.width).arg(request.height),
                 accepted);
    } catch (const app::value_failure& failure) {
        // This also catches a row that should have been accepted: its message is empty and the
        // failure's text is not.
        QCOMPARE(QString::fromStdString(failure.what()), message);
        QCOMPARE(failure.field(), at_fault);
    }
}

// Each row lists the whole record of the desktop in order, so an extra, absent or misplaced pop-up
// or line fails it. A value failure gives its own text in the pop-up; any other gives the generic
// text there and its cause in a line.
void request_test::handler_outcomes_data() {
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("generator_fails");
    QTest::addColumn<bool>("popup_fails");
    QTest::addColumn<QStringList>("events");
    // An int rather than a field_id, so that -1 can stand for a handler that returns no field.
    QTest::addColumn<int>("at_fault");  // -1: none

    const QString generic = QStringLiteral("popup error: Error | Ocurrió un error inesperado al generar los laberintos.");
    const QString few_pages = QStringLiteral("El número de páginas debe ser al menos 1");
    QTest::newRow("a value failure: its pop-up, the field")
        << "0" << false << false << QStringList{"popup error: Error | " + few_pages} << static_cast<int>(field_id::pages);
    QTest::newRow("an unexpected failure: the pop-up, then the line")
        << "2" << true << false << QStringList{generic, "line: Error: el generador falló"} << -1;
    // The pop-up is recorded even though it fails, its text then follows as a line, and the field
    // at fault is still returned.
    QTest::newRow("a failing error pop-up leaves its text as a line")
        << "0" << false << true << QStringList{"popup error: Error | " + few_pages, "line: Error: " + few_pages}
        << static_cast<int>(field_id::pages);
    // Past 64 bits the count is quoted as typed, whatever memory is free, and no maze is made.
    const QString beyond = QStringLiteral("line: Error: no hay memoria suficiente para %1 páginas de 21x21 celdas: "
                                          "son más de las que se pueden hacer");
    // The generator is set to fail in these rows, so a call to it would leave "el generador falló"
    // in the record; the memory message shows that it was not reached. The spaces around the
    // number are not quoted.
    QTest::newRow("pages past 64 bits: the user's digits")
        << " 100000000000000000000000 " << true << false << QStringList{generic, beyond.arg("100000000000000000000000")}
        << -1;
    // Held at the limit, this count would read ...807; the expected ...808 can come only from the
    // typed text.
    QTest::newRow("one past the largest 64-bit count")
        << "9223372036854775808" << true << false << QStringList{generic, beyond.arg("9223372036854775808")} << -1;
    // The plus sign counts towards the 40 characters kept: the sign, 39 nines, then the ellipsis.
    QTest::newRow("a long count is shortened")
        << "+" + QString(60, u'9') << true << false << QStringList{generic, beyond.arg("+" + QString(39, u'9') + "…")} << -1;
    QTest::newRow("a failing generic pop-up still writes both")
        << "2" << true << true
        << QStringList{generic, "line: Error: Ocurrió un error inesperado al generar los laberintos.",
                       "line: Error: el generador falló"}
        << -1;
}

void request_test::handler_outcomes() {
    QFETCH(QString, pages);
    QFETCH(bool, generator_fails);
    QFETCH(bool, popup_fails);
    QFETCH(QStringList, events);
    QFETCH(int, at_fault);
    testing::recording_desktop desktop;
    desktop.popup_fails = popup_fails;
    app::request_services services = app::standard_services(desktop.services());
    // Replaced after standard_services has filled in the rest, so the failure starts in the
    // generator and passes through the handler's own code. The rows that leave it working ask for
    // 0 pages and are refused for that.
    services.generate_maze = [generator_fails](int width, int height) {
        if (generator_fails) throw std::runtime_error("el generador falló");
        return maze::generate_maze(width, height);
    };
    // Title, width and height are valid in every row, so the outcome depends on the pages and the
    // two switches alone.
    const std::optional<field_id> field =
        app::handle_generate_request({QStringLiteral("T"), pages, QStringLiteral("21"), QStringLiteral("21")}, services);
    QCOMPARE(desktop.events, events);
    QCOMPARE(field ? static_cast<int>(*field) : -1, at_fault);
}

// Starts a QCoreApplication only, so the test needs no display; the recording desktop takes the
// place of windows.
QTEST_GUILESS_MAIN(request_test)
#include "request_test.moc"
