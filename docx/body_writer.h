// The document part: its frame (root, namespaces, section properties) and the paragraphs of
// its body, written as the caller describes them.
//
// Nothing here fails by itself: text is cleaned of what XML cannot carry before it is written,
// and a writer whose device refuses data records that in QXmlStreamWriter::hasError(), which
// the package writer checks once the part is complete.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

#include "docx/document.h"

class QXmlStreamWriter;

namespace docx {

// Emits the paragraphs of the body; handed to document_content::write_body.
class body_writer {
public:
    explicit body_writer(QXmlStreamWriter& xml);

    // A level-1 heading (style "heading 1") holding `text`.
    void heading(const QString& text, paragraph_format format);
    // A paragraph of the Normal style holding `text`.
    void paragraph(const QString& text, paragraph_format format);
    // A paragraph holding one picture of `pixels`, `width_emu` wide with the height that keeps
    // its proportions, and `description` as the text that screen readers and converters give
    // for it. Pictures are numbered from 0 in the order they are placed; the package later asks
    // document_content::picture_png for each by that number.
    void picture_paragraph(pixel_size pixels, std::int64_t width_emu, paragraph_format format,
                           const QString& description);

    int picture_count() const { return pictures_; }

private:
    void text_paragraph(QLatin1String style, const QString& text, paragraph_format format);
    void paragraph_properties(QLatin1String style, paragraph_format format);

    QXmlStreamWriter& xml_;
    int pictures_ = 0;
};

// Writes the whole document part into `xml`: the root with its namespaces, the body that
// content.write_body emits, and the page set-up. Returns the number of pictures placed.
// An exception from write_body propagates, leaving the part unfinished.
int write_document_part(QXmlStreamWriter& xml, const document_content& content);

}  // namespace docx
