// The fixed parts of a WordprocessingML package, each returned whole as UTF-8 XML; none fails.
// Their entry names are in docx/package_names.h.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "docx/document.h"

namespace docx::parts {

QByteArray content_types();
QByteArray package_relationships();

// The two relationships parts are written from here, as plain text: every id, type and target
// is an ASCII name that needs no escaping. The document part's ends with its pictures', which
// the package writer streams between this head and relationships_closing with
// append_picture_relationship.
QByteArray document_relationships_head();
void append_relationship(QByteArray& text, QByteArrayView id, QByteArrayView type, QByteArrayView target);
// The relationship of picture `number` to the media file `media_number`.
void append_picture_relationship(QByteArray& text, int number, int media_number);
inline constexpr char relationships_closing[] = "</Relationships>\n";

QByteArray core_properties(const document_properties& properties);
QByteArray app_properties(const document_properties& properties);
QByteArray styles(const document_properties& properties);
QByteArray settings(const document_properties& properties);

}  // namespace docx::parts
