// The document part: its frame (root, namespaces, section properties) and the paragraphs of
// its body, written as the caller describes them.
//
// The part is written as UTF-8 text from fixed pieces of markup, into which only numbers and
// the caller's text, cleaned of what XML cannot carry and escaped by Qt, are placed: a page
// of a worksheet is the same markup with other numbers. Nothing here fails by itself: a
// device that refuses data keeps that to itself (see gathering_device in the package writer),
// which the package writer checks once the part is complete.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

#include "docx/document.h"

namespace docx {

// Emits the paragraphs of the body; handed to document_content::write_body.
class body_writer {
public:
    explicit body_writer(QIODevice& device);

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
    void text_paragraph(const char* style, const QString& text, paragraph_format format);
    void open_paragraph(const char* style, paragraph_format format);
    void close_paragraph();

    QIODevice& device_;
    QByteArray paragraph_;  // the paragraph being written, reused from one to the next
    int pictures_ = 0;
};

// Writes the whole document part into `device`: the root with its namespaces, the body that
// content.write_body emits, and the page set-up. Returns the number of pictures placed.
// An exception from write_body propagates, leaving the part unfinished.
int write_document_part(QIODevice& device, const document_content& content);

}  // namespace docx
