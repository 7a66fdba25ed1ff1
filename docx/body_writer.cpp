#include "docx/body_writer.h"

#include <QXmlStreamWriter>

#include "docx/package_names.h"
#include "docx/xml_text.h"

namespace docx {
namespace {

void write_run_text(QXmlStreamWriter& xml, const QString& text) {
    const QStringList pieces = split_at_tabs(xml_safe_text(text));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) xml.writeEmptyElement(QStringLiteral("w:tab"));
        if (pieces[i].isEmpty()) continue;
        xml.writeStartElement(QStringLiteral("w:t"));
        xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        xml.writeCharacters(pieces[i]);
        xml.writeEndElement();
    }
}

// A page break as the first thing in a paragraph's run, ahead of its text: the one encoding
// that every reader tried honours (some ignore w:pageBreakBefore), and, sharing its run with
// text, it never leaves a paragraph of its own behind to spill onto an empty page.
void write_page_break(QXmlStreamWriter& xml) {
    xml.writeEmptyElement(QStringLiteral("w:br"));
    xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("page"));
}

void write_inline_picture(QXmlStreamWriter& xml, int number, std::int64_t cx, std::int64_t cy, const QString& description) {
    const QString id = QString::number(number);
    const QString width = QString::number(cx);
    const QString height = QString::number(cy);
    xml.writeStartElement(QStringLiteral("w:drawing"));
    xml.writeStartElement(QStringLiteral("wp:inline"));
    for (const char* side : {"distT", "distB", "distL", "distR"}) xml.writeAttribute(QLatin1String(side), QStringLiteral("0"));

    xml.writeEmptyElement(QStringLiteral("wp:extent"));
    xml.writeAttribute(QStringLiteral("cx"), width);
    xml.writeAttribute(QStringLiteral("cy"), height);
    xml.writeEmptyElement(QStringLiteral("wp:docPr"));
    xml.writeAttribute(QStringLiteral("id"), id);
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Imagen ") + id);
    if (!description.isEmpty()) xml.writeAttribute(QStringLiteral("descr"), description);
    xml.writeStartElement(QStringLiteral("wp:cNvGraphicFramePr"));
    xml.writeEmptyElement(QStringLiteral("a:graphicFrameLocks"));
    xml.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("a:graphic"));
    xml.writeStartElement(QStringLiteral("a:graphicData"));
    xml.writeAttribute(QStringLiteral("uri"), QLatin1String(names::picture_namespace));
    xml.writeStartElement(QStringLiteral("pic:pic"));

    xml.writeStartElement(QStringLiteral("pic:nvPicPr"));
    xml.writeEmptyElement(QStringLiteral("pic:cNvPr"));
    xml.writeAttribute(QStringLiteral("id"), id);
    xml.writeAttribute(QStringLiteral("name"), names::picture_file_name(number));
    if (!description.isEmpty()) xml.writeAttribute(QStringLiteral("descr"), description);
    xml.writeEmptyElement(QStringLiteral("pic:cNvPicPr"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("pic:blipFill"));
    xml.writeEmptyElement(QStringLiteral("a:blip"));
    xml.writeAttribute(QStringLiteral("r:embed"), names::picture_relationship_id(number));
    xml.writeStartElement(QStringLiteral("a:stretch"));
    xml.writeEmptyElement(QStringLiteral("a:fillRect"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("pic:spPr"));
    xml.writeStartElement(QStringLiteral("a:xfrm"));
    xml.writeEmptyElement(QStringLiteral("a:off"));
    xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    xml.writeEmptyElement(QStringLiteral("a:ext"));
    xml.writeAttribute(QStringLiteral("cx"), width);
    xml.writeAttribute(QStringLiteral("cy"), height);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("a:prstGeom"));
    xml.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    xml.writeEmptyElement(QStringLiteral("a:avLst"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement();  // pic:pic
    xml.writeEndElement();  // a:graphicData
    xml.writeEndElement();  // a:graphic
    xml.writeEndElement();  // wp:inline
    xml.writeEndElement();  // w:drawing
}

// Children of w:sectPr in schema order: pgSz, then pgMar.
void write_section_properties(QXmlStreamWriter& xml, const page_setup& page) {
    xml.writeStartElement(QStringLiteral("w:sectPr"));
    xml.writeEmptyElement(QStringLiteral("w:pgSz"));
    xml.writeAttribute(QStringLiteral("w:w"), QString::number(page.width_twips));
    xml.writeAttribute(QStringLiteral("w:h"), QString::number(page.height_twips));
    xml.writeEmptyElement(QStringLiteral("w:pgMar"));
    xml.writeAttribute(QStringLiteral("w:top"), QString::number(page.margin_top_twips));
    xml.writeAttribute(QStringLiteral("w:right"), QString::number(page.margin_right_twips));
    xml.writeAttribute(QStringLiteral("w:bottom"), QString::number(page.margin_bottom_twips));
    xml.writeAttribute(QStringLiteral("w:left"), QString::number(page.margin_left_twips));
    xml.writeAttribute(QStringLiteral("w:header"), QStringLiteral("708"));
    xml.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("708"));
    xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
    xml.writeEndElement();
}

}  // namespace

int write_document_part(QXmlStreamWriter& xml, const document_content& content) {
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("w:document"));
    for (const auto& [name, uri] : names::document_namespaces) xml.writeAttribute(QLatin1String(name), QLatin1String(uri));
    xml.writeStartElement(QStringLiteral("w:body"));
    body_writer body(xml);
    if (content.write_body) content.write_body(body);
    write_section_properties(xml, content.page);
    xml.writeEndElement();  // w:body
    xml.writeEndElement();  // w:document
    xml.writeEndDocument();
    return body.picture_count();
}

body_writer::body_writer(QXmlStreamWriter& xml) : xml_(xml) {}

void body_writer::heading(const QString& text, paragraph_format format) { text_paragraph(QLatin1String(names::heading_style_id), text, format); }

void body_writer::paragraph(const QString& text, paragraph_format format) { text_paragraph(QLatin1String(), text, format); }

void body_writer::picture_paragraph(pixel_size pixels, std::int64_t width_emu, paragraph_format format,
                                    const QString& description) {
    const int number = ++pictures_;
    const std::int64_t height_emu = pixels.width > 0 ? (width_emu * pixels.height + pixels.width / 2) / pixels.width : 0;
    xml_.writeStartElement(QStringLiteral("w:p"));
    paragraph_properties(QLatin1String(), format);
    xml_.writeStartElement(QStringLiteral("w:r"));
    if (format.page_break_before) write_page_break(xml_);
    write_inline_picture(xml_, number, width_emu, height_emu, xml_safe_text(description));
    xml_.writeEndElement();
    xml_.writeEndElement();
}

void body_writer::text_paragraph(QLatin1String style, const QString& text, paragraph_format format) {
    xml_.writeStartElement(QStringLiteral("w:p"));
    paragraph_properties(style, format);
    xml_.writeStartElement(QStringLiteral("w:r"));
    if (format.right_to_left) {
        // The run's direction as well as the paragraph's: converters that ignore w:bidi
        // read this one.
        xml_.writeStartElement(QStringLiteral("w:rPr"));
        xml_.writeEmptyElement(QStringLiteral("w:rtl"));
        xml_.writeEndElement();
    }
    if (format.page_break_before) write_page_break(xml_);
    write_run_text(xml_, text);
    xml_.writeEndElement();
    xml_.writeEndElement();
}

// Children in the order of CT_PPrBase: pStyle, keepNext, bidi, jc.
void body_writer::paragraph_properties(QLatin1String style, paragraph_format format) {
    if (style.isEmpty() && !format.keep_with_next && !format.right_to_left && format.align == alignment::start) {
        return;
    }
    xml_.writeStartElement(QStringLiteral("w:pPr"));
    if (!style.isEmpty()) {
        xml_.writeEmptyElement(QStringLiteral("w:pStyle"));
        xml_.writeAttribute(QStringLiteral("w:val"), style.toString());
    }
    if (format.keep_with_next) xml_.writeEmptyElement(QStringLiteral("w:keepNext"));
    if (format.right_to_left) xml_.writeEmptyElement(QStringLiteral("w:bidi"));
    if (format.align == alignment::center) {
        xml_.writeEmptyElement(QStringLiteral("w:jc"));
        xml_.writeAttribute(QStringLiteral("w:val"), QStringLiteral("center"));
    }
    xml_.writeEndElement();
}

}  // namespace docx
