// The names by which the parts of a WordprocessingML package refer to one another: part and
// entry names, relationship ids, types and targets, the namespaces and the heading's style.
// Every name that two places must spell alike is spelled here, once.
#pragma once

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cstddef>
#include <cstdint>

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

// Every schema address is spelled from one root, joined at compile time.
template <std::size_t size>
struct schema_address {
    char text[size]{};
};

// `path` after `base`. Example: join("http://a/", "b").text is "http://a/b".
template <std::size_t base_size, std::size_t path_size>
consteval schema_address<base_size + path_size - 1> join(const char (&base)[base_size], const char (&path)[path_size]) {
    schema_address<base_size + path_size - 1> address;
    for (std::size_t i = 0; i + 1 < base_size; ++i) address.text[i] = base[i];
    for (std::size_t i = 0; i < path_size; ++i) address.text[base_size - 1 + i] = path[i];
    return address;
}

// Where a joined address lives, so that a plain pointer can name it.
template <schema_address address>
inline constexpr auto spelled = address;

inline constexpr char schema_root[] = "http://schemas.openxmlformats.org/";
inline constexpr auto office_relationships = join(schema_root, "officeDocument/2006/relationships");
inline constexpr auto package_relationships = join(schema_root, "package/2006/relationships");

// Namespaces, by the prefix the document part declares them with, and those of the other parts.
inline constexpr const char* main_namespace = spelled<join(schema_root, "wordprocessingml/2006/main")>.text;
inline constexpr const char* relationships_namespace = office_relationships.text;
inline constexpr const char* drawing_namespace = spelled<join(schema_root, "drawingml/2006/wordprocessingDrawing")>.text;
inline constexpr const char* drawingml_namespace = spelled<join(schema_root, "drawingml/2006/main")>.text;
inline constexpr const char* picture_namespace = spelled<join(schema_root, "drawingml/2006/picture")>.text;
inline constexpr const char* package_relationships_namespace = package_relationships.text;
inline constexpr const char* content_types_namespace = spelled<join(schema_root, "package/2006/content-types")>.text;
inline constexpr const char* core_properties_namespace =
    spelled<join(schema_root, "package/2006/metadata/core-properties")>.text;
inline constexpr const char* app_properties_namespace =
    spelled<join(schema_root, "officeDocument/2006/extended-properties")>.text;

// The types of the relationships the package holds.
inline constexpr const char* document_relationship_type = spelled<join(office_relationships.text, "/officeDocument")>.text;
inline constexpr const char* core_properties_relationship_type =
    spelled<join(package_relationships.text, "/metadata/core-properties")>.text;
inline constexpr const char* app_properties_relationship_type =
    spelled<join(office_relationships.text, "/extended-properties")>.text;
inline constexpr const char* styles_relationship_type = spelled<join(office_relationships.text, "/styles")>.text;
inline constexpr const char* settings_relationship_type = spelled<join(office_relationships.text, "/settings")>.text;
inline constexpr const char* image_relationship_type = spelled<join(office_relationships.text, "/image")>.text;

// The style of a level-1 heading, by the id that paragraphs name it with.
inline constexpr const char* heading_style_id = "Heading1";

// The prefixes and namespaces that the document part's root element declares.
inline constexpr const char* document_namespaces[][2] = {
    {"xmlns:w", main_namespace},       {"xmlns:r", relationships_namespace},
    {"xmlns:wp", drawing_namespace},   {"xmlns:a", drawingml_namespace},
    {"xmlns:pic", picture_namespace},
};

// `number` in decimal appended to `text`; nothing is allocated beyond the text's own growth.
inline void append_number(QByteArray& text, std::int64_t number) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end - digits);
}

// Picture `number` (from 1): its file name, its target as the document part's relationships
// name it, its zip entry, and the id of that relationship.
// Example: media_target 3 is "media/image3.png"; media_entry(3) == "word/media/image3.png".
inline void append_picture_file_name(QByteArray& text, int number) {
    text.append("image");
    append_number(text, number);
    text.append(".png");
}
inline void append_media_target(QByteArray& text, int number) {
    text.append("media/");
    append_picture_file_name(text, number);
}
inline QString media_entry(int number) {
    QByteArray entry("word/");
    append_media_target(entry, number);
    return QString::fromLatin1(entry);
}
inline void append_picture_relationship_id(QByteArray& text, int number) {
    text.append("rIdImage");
    append_number(text, number);
}

}  // namespace docx::names
