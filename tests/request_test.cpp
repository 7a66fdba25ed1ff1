// Field parsing and the order of the checks, without a window: a table of entries that parse
// (boundaries included) and one of entries that must be rejected, each with its exact message.
#include <QTest>

#include <limits>

#include "app/generation_request.h"

class request_test : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
};

void request_test::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    QTest::newRow("plain") << "21" << qint64{21};
    QTest::newRow("plus sign") << "+5" << qint64{5};
    QTest::newRow("minus sign") << "-2" << qint64{-2};
    QTest::newRow("surrounding white space") << " \t 3 \u00a0" << qint64{3};
    QTest::newRow("leading zeros") << "007" << qint64{7};
    QTest::newRow("minus zero") << "-0" << qint64{0};
    QTest::newRow("largest 64-bit") << "9223372036854775807" << top;
    QTest::newRow("one over saturates") << "9223372036854775808" << top;
    QTest::newRow("far over saturates") << "1000000000000000000000000000000" << top;
    QTest::newRow("smallest 64-bit") << "-9223372036854775808" << bottom;
    QTest::newRow("one under saturates") << "-9223372036854775809" << bottom;
}

void request_test::parses() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(app::parse_integer_field(QStringLiteral("Ancho:"), text), value);
}

void request_test::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString not_integer = QStringLiteral("Ancho: \"%1\" no es un número entero.");
    QTest::newRow("empty") << "" << "Ancho: el campo está vacío.";
    QTest::newRow("white space only") << "   " << "Ancho: el campo está vacío.";
    QTest::newRow("decimal point") << "21.0" << not_integer.arg("21.0");
    QTest::newRow("decimal comma") << "21,5" << not_integer.arg("21,5");
    QTest::newRow("letters") << "abc" << not_integer.arg("abc");
    QTest::newRow("sign alone") << "-" << not_integer.arg("-");
    QTest::newRow("two signs") << "+-3" << not_integer.arg("+-3");
    QTest::newRow("inner space") << "2 1" << not_integer.arg("2 1");
    QTest::newRow("quoted as typed, spaces kept") << " x " << not_integer.arg(" x ");
    QTest::newRow("digits of another script") << "٣" << not_integer.arg("٣");
    QTest::newRow("full-width digits") << "２１" << not_integer.arg("２１");
    QTest::newRow("control characters shown, not hidden") << QStringLiteral("7\x00\x05").left(3) + "x"
                                                           << not_integer.arg(QStringLiteral("7\uFFFD\uFFFDx"));
    QTest::newRow("a long entry is shortened") << QString(50, u'9') + "x" << not_integer.arg(QString(40, u'9') + "…");
}

void request_test::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        app::parse_integer_field(QStringLiteral("Ancho:"), text);
        QFAIL("accepted");
    } catch (const app::value_failure& failure) {
        QCOMPARE(QString::fromStdString(failure.what()), message);
    }
}

QTEST_APPLESS_MAIN(request_test)
#include "request_test.moc"
