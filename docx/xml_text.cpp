#include "docx/xml_text.h"

namespace docx {
namespace {

// The characters that end a line: a paragraph's text is one line, so each stands for a space.
bool breaks_line(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString xml_safe_text(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe.append(c);
            safe.append(text[++i]);  // U+10000..U+10FFFF: allowed
            continue;
        }
        const char16_t u = c.unicode();
        if (breaks_line(u)) {
            safe.append(u' ');
            if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;  // CR LF is one break
            continue;
        }
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        const bool allowed = u == u'\t' || (!control && u < 0xD800) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed) safe.append(c);
    }
    return safe;
}

QStringList split_at_tabs(const QString& text) { return text.split(u'\t'); }

}  // namespace docx
