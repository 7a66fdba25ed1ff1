// Text as WordprocessingML can carry it.
//
// XML 1.0 cannot carry most control characters, lone surrogates or U+FFFE/U+FFFF, and
// QXmlStreamWriter silently drops them while flagging an error; these helpers remove them
// beforehand so that any text gives a well-formed part. Nothing here fails.
#pragma once

#include <QString>
#include <QStringList>

namespace docx {

// `text` as one line that XML 1.0 can carry: each line break (line feed, carriage return, a
// CR LF pair, vertical tab, form feed, U+0085, U+2028, U+2029) becomes one space, so that the
// words on either side stay apart; every other control character, lone surrogate, U+FFFE and
// U+FFFF is dropped; the tab stays. Valid surrogate pairs are kept.
// Example: xml_safe_text("a\x01b\tc\r\nd") == "ab\tc d".
QString xml_safe_text(const QString& text);

// The pieces of a run's text between its tabs, for w:t elements separated by w:tab.
// Example: split_at_tabs("a\tb") == {"a", "b"}; split_at_tabs("") == {""}.
QStringList split_at_tabs(const QString& text);

}  // namespace docx
