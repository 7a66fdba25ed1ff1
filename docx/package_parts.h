// The fixed parts of a WordprocessingML package and their names, shared by the package writer.
// Each function returns a whole part as UTF-8 XML; none fails.
#pragma once

#include <QByteArray>
#include <QString>

#include "docx/document.h"

namespace docx::parts {

inline constexpr const char* content_types_name = "[Content_Types].xml";
inline constexpr const char* package_rels_name = "_rels/.rels";
inline constexpr const char* core_name = "docProps/core.xml";
inline constexpr const char* app_name = "docProps/app.xml";
inline constexpr const char* styles_name = "word/styles.xml";
inline constexpr const char* settings_name = "word/settings.xml";
inline constexpr const char* document_name = "word/document.xml";
inline constexpr const char* document_rels_name = "word/_rels/document.xml.rels";

// Picture `number` (from 1) as the document part's relationships name it, and as a zip entry.
// Example: media_target(3) == "media/image3.png"; media_name(3) == "word/media/image3.png".
QString media_target(int number);
QString media_name(int number);
// The relationship id by which the document part refers to picture `number` (from 1).
QString picture_relationship_id(int number);

QByteArray content_types();
QByteArray package_relationships();
QByteArray core_properties(const document_properties& properties);
QByteArray app_properties(const document_properties& properties);
QByteArray styles(const document_properties& properties);
QByteArray settings(const document_properties& properties);

// The namespace declarations that the document part's root element carries.
inline constexpr const char* document_namespaces[][2] = {
    {"xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
};

inline constexpr const char* relationships_namespace = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* image_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

}  // namespace docx::parts
