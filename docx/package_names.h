// The names by which the parts of a WordprocessingML package refer to one another: part and
// entry names, relationship ids and targets, and the namespaces. Every name that two places
// must spell alike is spelled here, once.
#pragma once

#include <QString>

namespace docx::names {

// Zip entries of the fixed parts.
inline constexpr const char* content_types_part = "[Content_Types].xml";
inline constexpr const char* package_relationships_part = "_rels/.rels";
inline constexpr const char* core_properties_part = "docProps/core.xml";
inline constexpr const char* app_properties_part = "docProps/app.xml";
inline constexpr const char* styles_part = "word/styles.xml";
inline constexpr const char* settings_part = "word/settings.xml";
inline constexpr const char* document_part = "word/document.xml";
inline constexpr const char* document_relationships_part = "word/_rels/document.xml.rels";

// Namespaces, by the prefix the document part declares them with.
inline constexpr const char* main_namespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* relationships_namespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* drawing_namespace =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* drawingml_namespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* picture_namespace = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* package_relationships_namespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* image_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The prefixes and namespaces that the document part's root element declares.
inline constexpr const char* document_namespaces[][2] = {
    {"xmlns:w", main_namespace},       {"xmlns:r", relationships_namespace},
    {"xmlns:wp", drawing_namespace},   {"xmlns:a", drawingml_namespace},
    {"xmlns:pic", picture_namespace},
};

// Picture `number` (from 1): its file name, its target as the document part's relationships
// name it, its zip entry, and the id of that relationship.
// Example: media_target(3) == "media/image3.png"; media_entry(3) == "word/media/image3.png".
inline QString picture_file_name(int number) { return QStringLiteral("image%1.png").arg(number); }
inline QString media_target(int number) { return QStringLiteral("media/") + picture_file_name(number); }
inline QString media_entry(int number) { return QStringLiteral("word/") + media_target(number); }
inline QString picture_relationship_id(int number) { return QStringLiteral("rIdImage%1").arg(number); }

}  // namespace docx::names
