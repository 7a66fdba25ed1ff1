// The texts the document writer makes of others: the text cleaner that keeps a paragraph to one
// line that XML can carry, and the system's error numbers in the words of a save's messages.
#include <QTest>

#include <cerrno>
#include <cstring>

#include "file_replace/system_error.h"
#include "docx/xml_text.h"

// Checks two text functions against tables of input and exact expected output. One table feeds the
// XML text cleaner, where forbidden characters vanish and line breaks turn into spaces; the other
// feeds error numbers and a folder to the function that words them in Spanish. Both are plain
// calls that share no state, so rows can be added or reordered freely.
class docx_text_test : public QObject {
    Q_OBJECT

private slots:
    void text_is_cleaned_data();
    void text_is_cleaned();
    void system_errors_in_spanish_data();
    void system_errors_in_spanish();
};

void docx_text_test::text_is_cleaned_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("plain text stays") << QStringLiteral("¡Ayuda al pez!") << QStringLiteral("¡Ayuda al pez!");
    QTest::newRow("a tab stays") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    // The literal is split after each escape because b, c, d and e are hexadecimal digits and
    // would be read as part of it.
    QTest::newRow("control characters go") << QStringLiteral("a\x01" "b\x1b" "c\x7f" "d\x9f" "e") << QStringLiteral("abcde");
    // A title pasted with a line break keeps its words apart.
    QTest::newRow("a line feed is a space") << QStringLiteral("Ana\nSegundo") << QStringLiteral("Ana Segundo");
    QTest::newRow("a carriage return is a space") << QStringLiteral("Ana\rSegundo") << QStringLiteral("Ana Segundo");
    QTest::newRow("CR LF is one space") << QStringLiteral("Ana\r\nSegundo") << QStringLiteral("Ana Segundo");
    // Only CR followed by LF counts as one break; in the reverse order each character gives its
    // own space.
    QTest::newRow("LF CR is two") << QStringLiteral("Ana\n\rSegundo") << QStringLiteral("Ana  Segundo");
    // Four characters form two pairs, hence two spaces: runs of breaks are not collapsed further.
    QTest::newRow("two CR LF are two") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a  b");
    QTest::newRow("a vertical tab and a form feed") << QStringLiteral("a\vb\fc") << QStringLiteral("a b c");
    QTest::newRow("next line, line and paragraph separators")
        << QStringLiteral("a\u0085b\u2028c\u2029d") << QStringLiteral("a b c d");
    // Breaks at the ends become spaces too, and the result is not trimmed.
    QTest::newRow("a break at either end") << QStringLiteral("\nAna\r") << QStringLiteral(" Ana ");
    // Built from QChar values, since half a surrogate pair is not a valid character in a literal.
    // XML 1.0 allows none of these three.
    QTest::newRow("lone surrogates and non-characters go")
        << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("z")
        << QStringLiteral("xyz");
    QTest::newRow("a low surrogate first goes") << QString(QChar(0xDC00)) + QStringLiteral("a") << QStringLiteral("a");
    // The fish is stored as the two units D83D and DC1F, so a cleaner judging each unit alone
    // would wrongly drop both.
    QTest::newRow("pairs outside the basic plane stay") << QStringLiteral("🐟") << QStringLiteral("🐟");
    QTest::newRow("empty") << QString() << QString();
}

void docx_text_test::text_is_cleaned() {
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(docx::xml_safe_text(text), cleaned);
}

void docx_text_test::system_errors_in_spanish_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // The folder passed in appears in the reason only where the wording concerns it; the disk
    // errors below leave it out.
    QTest::newRow("EACCES") << EACCES << "no hay permiso para escribir en la carpeta '/home/ana'";
    QTest::newRow("EPERM") << EPERM << "el sistema no permite escribir en la carpeta '/home/ana'";
    QTest::newRow("EROFS") << EROFS << "la carpeta '/home/ana' está en un disco de solo lectura";
    QTest::newRow("ENOSPC") << ENOSPC << "no queda espacio en el disco";
    QTest::newRow("EDQUOT") << EDQUOT << "se ha agotado la cuota de disco";
    QTest::newRow("EIO") << EIO << "error de entrada/salida del disco";
    QTest::newRow("ENOENT") << ENOENT << "la carpeta '/home/ana' no existe";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "la ruta es demasiado larga";
    QTest::newRow("ELOOP") << ELOOP << "hay demasiados enlaces simbólicos en la ruta";
    QTest::newRow("EISDIR") << EISDIR << "ya existe una carpeta con ese nombre";
    // An error without its own wording falls back to its symbolic name, which keeps the system's
    // English description out.
    QTest::newRow("one without words of its own is named") << EXDEV << "error del sistema EXDEV";
}

void docx_text_test::system_errors_in_spanish() {
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString text = file_replace::system_error_reason(error, QStringLiteral("/home/ana"));
    QCOMPARE(text, reason);
    // Guards against the C library's text slipping in, in whatever case; for EIO that would be
    // something like "Input/output error".
    QVERIFY(!text.contains(QString::fromLatin1(std::strerror(error)), Qt::CaseInsensitive));  // nothing English
}

// No application object is created, as both functions are called here without one.
QTEST_APPLESS_MAIN(docx_text_test)
#include "docx_text_test.moc"
