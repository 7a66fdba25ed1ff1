// What the tests of the document writer share: a picture of one pixel, a sample document of such
// pictures, the package it makes written in memory, and the values of an attribute in a part.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "support/package_reader.h"

namespace testing {

// A picture of one pixel, of a colour of its own for each `shade`.
inline QByteArray one_pixel_png(int shade = 0) {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(255 - shade % 256, 255 - shade / 256 % 256, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A heading, then `pictures` pages of a label and a picture of `pixels`.
inline docx::document_content sample(int pictures, docx::pixel_size pixels = {1, 1}) {
    docx::document_content content;
    content.properties.title = QStringLiteral("Prueba");
    content.write_body = [pictures, pixels](docx::body_writer& body) {
        body.heading(QStringLiteral("Prueba"), {.align = docx::alignment::center});
        for (int i = 0; i < pictures; ++i) {
            body.paragraph(QStringLiteral("Página %1").arg(i + 1), {.page_break_before = i > 0, .keep_with_next = true});
            body.picture_paragraph(pixels, 6 * docx::emu_per_inch, {.align = docx::alignment::center}, QStringLiteral("Imagen & <prueba>\t\"1\""));
        }
    };
    content.picture_png = [](int index) { return one_pixel_png(index); };
    return content;
}

// The entries of the package written from `content`; none when it cannot be read back.
inline QMap<QString, package_entry> written(const docx::document_content& content) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    docx::write_package(buffer, QStringLiteral("prueba.docx"), content);
    return read_package_bytes(buffer.data()).value_or(QMap<QString, package_entry>{});
}

// Every value of `attribute` on the elements named `element`, in document order.
inline QStringList attribute_values(const QByteArray& xml, const QString& element, const QString& attribute) {
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == element) {
            values << reader.attributes().value(attribute).toString();
        }
    }
    return values;
}

}  // namespace testing
