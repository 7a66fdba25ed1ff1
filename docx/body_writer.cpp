#include "docx/body_writer.h"

#include <QStringEncoder>

#include <algorithm>

#include "docx/package_names.h"
#include "docx/xml_text.h"

namespace docx {
namespace {

using names::append_number;

// `text` as UTF-8, straight into `out`'s own storage.
void append_utf8(QByteArray& out, QStringView text) {
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    out.resize(start + utf8.requiredSpace(text.size()));
    char* end = utf8.appendToBuffer(out.data() + start, text);
    out.resize(end - out.constData());
}

// Text made safe by xml_safe_text, escaped for element content or a double-quoted attribute:
// Qt's escaping, and a tab as a character reference, since a reader turns a bare tab in an
// attribute into a space.
void append_escaped(QByteArray& out, QStringView text) {
    const auto needs_escaping = [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"' || c == u'\t'; };
    if (std::none_of(text.begin(), text.end(), needs_escaping)) {
        append_utf8(out, text);
        return;
    }
    append_utf8(out, text.toString().toHtmlEscaped().replace(u'\t', QLatin1String("&#9;")));
}

void append_run_text(QByteArray& out, const QString& text) {
    const QStringList pieces = split_at_tabs(xml_safe_text(text));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) out.append("<w:tab/>");
        if (pieces[i].isEmpty()) continue;
        out.append("<w:t xml:space=\"preserve\">");
        append_escaped(out, pieces[i]);
        out.append("</w:t>");
    }
}

void append_inline_picture(QByteArray& out, int number, std::int64_t cx, std::int64_t cy, const QString& description) {
    const auto extent = [&out, cx, cy] {
        out.append(" cx=\"");
        append_number(out, cx);
        out.append("\" cy=\"");
        append_number(out, cy);
        out.append("\"/>");
    };
    // The same id and name for the drawing and its picture: the file it shows may be another
    // picture's, when the two are identical.
    const auto names = [&] {
        out.append(" id=\"");
        append_number(out, number);
        out.append("\" name=\"Imagen ");
        append_number(out, number);
        out.append('"');
        if (!description.isEmpty()) {
            out.append(" descr=\"");
            append_escaped(out, description);
            out.append('"');
        }
        out.append("/>");
    };
    out.append("<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent");
    extent();
    out.append("<wp:docPr");
    names();
    out.append("<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
               "<a:graphic><a:graphicData uri=\"").append(names::picture_namespace).append("\"><pic:pic><pic:nvPicPr><pic:cNvPr");
    names();
    out.append("<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"");
    names::append_picture_relationship_id(out, number);
    out.append("\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext");
    extent();
    out.append("</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
}

// Children of w:sectPr in schema order: pgSz, then pgMar.
void append_section_properties(QByteArray& out, const page_setup& page) {
    const auto attribute = [&out](const char* name, int value) {
        out.append(' ').append(name).append("=\"");
        append_number(out, value);
        out.append('"');
    };
    out.append("<w:sectPr><w:pgSz");
    attribute("w:w", page.width_twips);
    attribute("w:h", page.height_twips);
    out.append("/><w:pgMar");
    attribute("w:top", page.margin_top_twips);
    attribute("w:right", page.margin_right_twips);
    attribute("w:bottom", page.margin_bottom_twips);
    attribute("w:left", page.margin_left_twips);
    out.append(" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>");
}

}  // namespace

int write_document_part(QIODevice& device, const document_content& content) {
    QByteArray frame("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document");
    for (const auto& [name, uri] : names::document_namespaces) frame.append(' ').append(name).append("=\"").append(uri).append('"');
    frame.append("><w:body>");
    device.write(frame);
    body_writer body(device);
    if (content.write_body) content.write_body(body);
    frame.clear();
    append_section_properties(frame, content.page);
    frame.append("</w:body></w:document>\n");
    device.write(frame);
    return body.picture_count();
}

body_writer::body_writer(QIODevice& device) : device_(device) {}

void body_writer::heading(const QString& text, paragraph_format format) { text_paragraph(names::heading_style_id, text, format); }

void body_writer::paragraph(const QString& text, paragraph_format format) { text_paragraph(nullptr, text, format); }

void body_writer::picture_paragraph(pixel_size pixels, std::int64_t width_emu, paragraph_format format,
                                    const QString& description) {
    const int number = ++pictures_;
    const std::int64_t height_emu = pixels.width > 0 ? (width_emu * pixels.height + pixels.width / 2) / pixels.width : 0;
    open_paragraph(nullptr, format);
    append_inline_picture(paragraph_, number, width_emu, height_emu, xml_safe_text(description));
    close_paragraph();
}

void body_writer::text_paragraph(const char* style, const QString& text, paragraph_format format) {
    open_paragraph(style, format);
    append_run_text(paragraph_, text);
    close_paragraph();
}

// The paragraph's properties, children in the order of CT_PPrBase (pStyle, keepNext, bidi,
// jc), then the opening of its one run: its properties, and a page break ahead of what it
// shows. A page break sharing the run with the paragraph's content is the one encoding that
// every reader tried honours (some ignore w:pageBreakBefore), and never leaves a paragraph of
// its own behind to spill onto an empty page.
void body_writer::open_paragraph(const char* style, paragraph_format format) {
    paragraph_.resize(0);
    paragraph_.append("<w:p>");
    if (style || format.keep_with_next || format.right_to_left || format.align != alignment::start) {
        paragraph_.append("<w:pPr>");
        if (style) paragraph_.append("<w:pStyle w:val=\"").append(style).append("\"/>");
        if (format.keep_with_next) paragraph_.append("<w:keepNext/>");
        if (format.right_to_left) paragraph_.append("<w:bidi/>");
        if (format.align == alignment::center) paragraph_.append("<w:jc w:val=\"center\"/>");
        paragraph_.append("</w:pPr>");
    }
    paragraph_.append("<w:r>");
    // The run's direction as well as the paragraph's: converters that ignore w:bidi read this one.
    if (format.right_to_left) paragraph_.append("<w:rPr><w:rtl/></w:rPr>");
    if (format.page_break_before) paragraph_.append("<w:br w:type=\"page\"/>");
}

void body_writer::close_paragraph() {
    paragraph_.append("</w:r></w:p>");
    device_.write(paragraph_);
}

}  // namespace docx
