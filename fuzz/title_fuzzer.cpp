// Any title through the document writer: the written document part is well-formed XML, and
// its heading holds exactly the title with its line breaks as spaces, less the characters
// that XML cannot carry and the other control characters. The first byte chooses how the rest is read: UTF-8, or raw UTF-16 (for
// lone surrogates).
#include <QBuffer>
#include <QString>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"

namespace {

QString title_from(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    const char* rest = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 0) return QString::fromUtf8(rest, static_cast<qsizetype>(size - 1));
    return QString(reinterpret_cast<const QChar*>(rest), static_cast<qsizetype>((size - 1) / 2));
}

// Code points one by one, a lone surrogate as itself (QString::toUcs4 would make it U+FFFD).
std::vector<char32_t> code_points(const QString& text) {
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            points.push_back(text[i].unicode());
        }
    }
    return points;
}

QString carried(const QString& title) {
    QString kept;
    const std::vector<char32_t> points = code_points(title);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        // A line break is a space, a CR LF pair one space.
        if (c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            kept += u' ';
            if (c == U'\r' && i + 1 < points.size() && points[i + 1] == U'\n') ++i;
            continue;
        }
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool allowed = c == u'\t' || (!control && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD) ||
                             (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) continue;
        // Appended unit by unit: QString::fromUcs4 would take a U+FEFF for a byte-order mark.
        if (QChar::requiresSurrogates(c)) {
            kept += QChar(QChar::highSurrogate(c));
            kept += QChar(QChar::lowSurrogate(c));
        } else {
            kept += QChar(static_cast<char16_t>(c));
        }
    }
    return kept;
}

QByteArray entry(QBuffer& package, const QString& name) {
    QuaZip zip(&package);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) std::abort();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString title = title_from(data, size);
    docx::document_content content;
    content.properties.title = title;
    content.write_body = [&title](docx::body_writer& body) { body.heading(title, {}); };

    QBuffer package;
    package.open(QIODevice::ReadWrite);
    docx::write_package(package, QStringLiteral("fuzz.docx"), content);
    package.seek(0);

    QXmlStreamReader document(entry(package, QStringLiteral("word/document.xml")));
    QString heading;
    while (!document.atEnd()) {
        document.readNext();
        if (document.isStartElement() && document.qualifiedName() == QLatin1String("w:t")) heading += document.readElementText();
        if (document.isStartElement() && document.qualifiedName() == QLatin1String("w:tab")) heading += u'\t';
    }
    if (document.hasError() || heading != carried(title)) std::abort();

    QXmlStreamReader core(entry(package, QStringLiteral("docProps/core.xml")));
    while (!core.atEnd()) core.readNext();
    if (core.hasError()) std::abort();
    return 0;
}
