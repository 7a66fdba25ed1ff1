// Text as WordprocessingML can carry it.
//
// XML 1.0 cannot carry most control characters, lone surrogates or U+FFFE/U+FFFF, and
// QXmlStreamWriter silently drops them while flagging an error; these helpers remove them
// beforehand so that any text gives a well-formed part. Nothing here fails.
#pragma once

#include <QString>
#include <QStringList>

namespace docx {

// `text` less every character that XML 1.0 cannot carry and every control character but the
// tab (line breaks included: a paragraph's text is one line). Valid surrogate pairs are kept.
// Example: xml_safe_text("a\x01b\tc") == "ab\tc".
QString xml_safe_text(const QString& text);

// The pieces of a run's text between its tabs, for w:t elements separated by w:tab.
// Example: split_at_tabs("a\tb") == {"a", "b"}; split_at_tabs("") == {""}.
QStringList split_at_tabs(const QString& text);

}  // namespace docx
