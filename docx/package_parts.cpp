/*
 * Spells out the package's fixed XML in two ways. Content types and relationships consist of
 * constant names and are joined as plain bytes; the parts that carry the caller's title, language
 * or application name go through xml_part, whose QXmlStreamWriter escapes markup characters.
 * Functions that return a part build it in a buffer of their own and share no state, so the order
 * of calls is free. The one result left unfinished is that of document_relationships_head: picture
 * relationships may follow it, and relationships_closing must end it.
 */
#include "docx/package_parts.h"

#include <QDateTime>
#include <QXmlStreamWriter>

#include "docx/package_names.h"
#include "docx/xml_text.h"

namespace docx::parts {
namespace {

constexpr const char* xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A part written with QXmlStreamWriter, for the parts that carry the caller's text.
class xml_part {
public:
    // Writing the declaration here puts it ahead of whatever the caller writes through xml().
    xml_part() : xml_(&bytes_) { xml_.writeStartDocument(QStringLiteral("1.0"), true); }
    QXmlStreamWriter& xml() { return xml_; }
    // Call this once, after the last element. writeEndDocument also closes elements still open, so
    // a forgotten writeEndElement passes unnoticed at the end of a part, while in the middle of
    // one it nests the following siblings too deep.
    QByteArray finish() {
        xml_.writeEndDocument();
        return bytes_;
    }

private:
    // Must stay declared before xml_: the writer is constructed on this array's address and has to
    // be destroyed before it.
    QByteArray bytes_;
    QXmlStreamWriter xml_;
};

QByteArray relationships_opening() {
    return QByteArray(xml_declaration) + "<Relationships xmlns=\"" + names::package_relationships_namespace + "\">";
}

// A part's target as the document part's relationships name it: relative to its folder.
QByteArrayView relative_to_document(const char* part) {
    // Cuts through the first slash: "word/styles.xml" has it at 4, so the view starts at 5 and
    // reads "styles.xml". A name without a slash gives -1 + 1 = 0 and comes back whole. The result
    // holds only for parts in the document's own folder, and it points into `part` without
    // copying.
    const QByteArrayView name(part);
    return name.sliced(name.indexOf('/') + 1);
}

// The writer leaves an empty element's tag open until the next element or text, which is why the
// attribute can follow it. A caller may add further attributes straight after this call.
void write_empty_with_value(QXmlStreamWriter& xml, const QString& name, const QString& value) {
    xml.writeEmptyElement(name);
    xml.writeAttribute(QStringLiteral("w:val"), value);
}

}  // namespace

// The defaults go by file extension, so the .rels parts and any number of PNG files need no entry
// of their own. An XML part without an override counts as plain application/xml, so a new part
// needs one here as well as a relationship.
QByteArray content_types() {
    const auto override_for = [](const char* part, const char* type) {
        // Part names are absolute here, unlike zip entries: "word/styles.xml" is written as
        // "/word/styles.xml".
        return QByteArray("<Override PartName=\"/") + part + "\" ContentType=\"" + type + "\"/>";
    };
    return QByteArray(xml_declaration) +
           "<Types xmlns=\"" + names::content_types_namespace + "\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
           override_for(names::document_part,
                        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml") +
           override_for(names::styles_part, "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml") +
           override_for(names::settings_part,
                        "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml") +
           override_for(names::core_properties_part, "application/vnd.openxmlformats-package.core-properties+xml") +
           override_for(names::app_properties_part,
                        "application/vnd.openxmlformats-officedocument.extended-properties+xml") +
           "</Types>";
}

void append_relationship(QByteArray& text, QByteArrayView id, QByteArrayView type, QByteArrayView target) {
    text.append("<Relationship Id=\"").append(id).append("\" Type=\"").append(type).append("\" Target=\"").append(target).append("\"/>");
}

// The two numbers differ once a picture repeats an earlier one: if picture 5 has the bytes stored
// as media file 2, the id is "rIdImage5" and the target "media/image2.png". The id follows the
// picture, so it stays unique while targets may recur.
void append_picture_relationship(QByteArray& text, int number, int media_number) {
    text.append("<Relationship Id=\"");
    names::append_picture_relationship_id(text, number);
    text.append("\" Type=\"").append(names::image_relationship_type).append("\" Target=\"");
    names::append_media_target(text, media_number);
    text.append("\"/>");
}

QByteArray package_relationships() {
    QByteArray text = relationships_opening();
    // These targets are relative to the package root, so the entry names serve unchanged.
    append_relationship(text, "rId1", names::document_relationship_type, names::document_part);
    append_relationship(text, "rId2", names::core_properties_relationship_type, names::core_properties_part);
    append_relationship(text, "rId3", names::app_properties_relationship_type, names::app_properties_part);
    return text + relationships_closing;
}

QByteArray document_relationships_head() {
    QByteArray text = relationships_opening();
    // These ids share one part with the pictures' "rIdImage" ids and must not collide with them.
    append_relationship(text, "rIdStyles", names::styles_relationship_type, relative_to_document(names::styles_part));
    append_relationship(text, "rIdSettings", names::settings_relationship_type, relative_to_document(names::settings_part));
    return text;
}

QByteArray core_properties(const document_properties& properties) {
    xml_part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("cp:coreProperties"));
    xml.writeAttribute(QStringLiteral("xmlns:cp"),
                       QLatin1String(names::core_properties_namespace));
    xml.writeAttribute(QStringLiteral("xmlns:dc"), QStringLiteral("http://purl.org/dc/elements/1.1/"));
    xml.writeAttribute(QStringLiteral("xmlns:dcterms"), QStringLiteral("http://purl.org/dc/terms/"));
    xml.writeAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    xml.writeTextElement(QStringLiteral("dc:title"), xml_safe_text(properties.title));
    xml.writeTextElement(QStringLiteral("dc:language"), xml_safe_text(properties.language));
    // Read once, so that both stamps are equal. In UTC, Qt::ISODate ends with "Z", which keeps the
    // time unambiguous.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const char* stamp : {"dcterms:created", "dcterms:modified"}) {
        xml.writeStartElement(QLatin1String(stamp));
        // The value itself uses the dcterms prefix, so that declaration on the root is needed for
        // more than the element names.
        xml.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("dcterms:W3CDTF"));
        xml.writeCharacters(now);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return part.finish();
}

QByteArray app_properties(const document_properties& properties) {
    xml_part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("Properties"));
    // Applies to the element just started; Application, written without a prefix, inherits it.
    xml.writeDefaultNamespace(QLatin1String(names::app_properties_namespace));
    xml.writeTextElement(QStringLiteral("Application"), xml_safe_text(properties.application));
    xml.writeEndElement();
    return part.finish();
}

// The schema fixes the order of children: defaults before styles, and within a style its name,
// basedOn, next, uiPriority, qFormat, pPr and rPr. Keep that sequence when adding an element,
// since a strict reader may reject the part otherwise.
QByteArray styles(const document_properties& properties) {
    xml_part part;
    QXmlStreamWriter& xml = part.xml();
    const QString language = xml_safe_text(properties.language);
    xml.writeStartElement(QStringLiteral("w:styles"));
    xml.writeAttribute(QStringLiteral("xmlns:w"), QLatin1String(names::main_namespace));

    xml.writeStartElement(QStringLiteral("w:docDefaults"));
    xml.writeStartElement(QStringLiteral("w:rPrDefault"));
    xml.writeStartElement(QStringLiteral("w:rPr"));
    xml.writeEmptyElement(QStringLiteral("w:rFonts"));
    for (const char* script : {"w:ascii", "w:eastAsia", "w:hAnsi", "w:cs"}) {
        xml.writeAttribute(QLatin1String(script), QStringLiteral("Arial"));
    }
    // Font sizes count half-points, so 24 is 12 pt; w:szCs repeats the size for complex scripts.
    write_empty_with_value(xml, QStringLiteral("w:sz"), QStringLiteral("24"));
    write_empty_with_value(xml, QStringLiteral("w:szCs"), QStringLiteral("24"));
    xml.writeEmptyElement(QStringLiteral("w:lang"));
    xml.writeAttribute(QStringLiteral("w:val"), language);
    xml.writeAttribute(QStringLiteral("w:eastAsia"), language);
    xml.writeEndElement();  // w:rPr
    xml.writeEndElement();  // w:rPrDefault
    xml.writeStartElement(QStringLiteral("w:pPrDefault"));
    xml.writeStartElement(QStringLiteral("w:pPr"));
    xml.writeEmptyElement(QStringLiteral("w:spacing"));
    // w:after counts twentieths of a point: 160 is 8 pt. With the "auto" rule w:line counts 240ths
    // of a line, so 259 is about 1.08 lines.
    xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("160"));
    xml.writeAttribute(QStringLiteral("w:line"), QStringLiteral("259"));
    xml.writeAttribute(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();  // w:docDefaults

    xml.writeStartElement(QStringLiteral("w:style"));
    xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("paragraph"));
    // Paragraphs that name no style get this one. It sets no formatting, so they show the document
    // defaults.
    xml.writeAttribute(QStringLiteral("w:default"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("w:styleId"), QStringLiteral("Normal"));
    write_empty_with_value(xml, QStringLiteral("w:name"), QStringLiteral("Normal"));
    xml.writeEmptyElement(QStringLiteral("w:qFormat"));
    xml.writeEndElement();

    // Word and LibreOffice recognise their built-in level-1 heading by the name "heading 1".
    xml.writeStartElement(QStringLiteral("w:style"));
    xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("paragraph"));
    xml.writeAttribute(QStringLiteral("w:styleId"), QLatin1String(names::heading_style_id));
    write_empty_with_value(xml, QStringLiteral("w:name"), QStringLiteral("heading 1"));
    // Through Normal the heading inherits the default font, language and line spacing; what
    // follows overrides only what differs.
    write_empty_with_value(xml, QStringLiteral("w:basedOn"), QStringLiteral("Normal"));
    write_empty_with_value(xml, QStringLiteral("w:next"), QStringLiteral("Normal"));
    write_empty_with_value(xml, QStringLiteral("w:uiPriority"), QStringLiteral("9"));
    xml.writeEmptyElement(QStringLiteral("w:qFormat"));
    xml.writeStartElement(QStringLiteral("w:pPr"));
    xml.writeEmptyElement(QStringLiteral("w:keepNext"));
    xml.writeEmptyElement(QStringLiteral("w:keepLines"));
    xml.writeEmptyElement(QStringLiteral("w:spacing"));
    xml.writeAttribute(QStringLiteral("w:before"), QStringLiteral("240"));
    xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("240"));
    // Outline levels count from 0, so this is level 1.
    write_empty_with_value(xml, QStringLiteral("w:outlineLvl"), QStringLiteral("0"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("w:rPr"));
    xml.writeEmptyElement(QStringLiteral("w:b"));
    xml.writeEmptyElement(QStringLiteral("w:bCs"));
    // Kerning applies from this size up, in half-points: 32 is 16 pt, so the heading's own 36 (18
    // pt) is kerned.
    write_empty_with_value(xml, QStringLiteral("w:kern"), QStringLiteral("32"));
    write_empty_with_value(xml, QStringLiteral("w:sz"), QStringLiteral("36"));
    write_empty_with_value(xml, QStringLiteral("w:szCs"), QStringLiteral("36"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement();  // w:styles
    return part.finish();
}

QByteArray settings(const document_properties& properties) {
    xml_part part;
    QXmlStreamWriter& xml = part.xml();
    xml.writeStartElement(QStringLiteral("w:settings"));
    xml.writeAttribute(QStringLiteral("xmlns:w"), QLatin1String(names::main_namespace));
    // In twentieths of a point: 708 is 35.4 pt, about 1.25 cm.
    write_empty_with_value(xml, QStringLiteral("w:defaultTabStop"), QStringLiteral("708"));
    write_empty_with_value(xml, QStringLiteral("w:characterSpacingControl"), QStringLiteral("doNotCompress"));
    xml.writeStartElement(QStringLiteral("w:compat"));
    // Without this setting Word opens the document in compatibility mode. The three attributes
    // belong together: the name is looked up within the given uri.
    xml.writeEmptyElement(QStringLiteral("w:compatSetting"));
    xml.writeAttribute(QStringLiteral("w:name"), QStringLiteral("compatibilityMode"));
    xml.writeAttribute(QStringLiteral("w:uri"), QStringLiteral("http://schemas.microsoft.com/office/word"));
    xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("15"));
    xml.writeEndElement();
    write_empty_with_value(xml, QStringLiteral("w:themeFontLang"), xml_safe_text(properties.language));
    xml.writeEndElement();
    return part.finish();
}

}  // namespace docx::parts
