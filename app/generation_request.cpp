#include "app/generation_request.h"

#include <limits>

#include "maze/maze_generator.h"

namespace app {
namespace {

// Whether `c` shows nothing by itself: control and format characters (zero-width spaces,
// direction marks and isolates, soft hyphens), marks with nothing to sit on, line and
// paragraph separators, lone surrogates, and the fillers that are drawn as nothing.
bool invisible(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        default: return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
    }
}

// Calls `visit` with each code point of `text` and the text it takes; a lone surrogate is a
// code point of its own.
template <typename Visit>
void for_each_code_point(const QString& text, Visit&& visit) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        visit(pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t{text[i].unicode()}, QStringView(text).mid(i, units));
        i += units;
    }
}

// `text` cut short when it would swamp a message.
QString shortened(const QString& text) {
    constexpr qsizetype longest = 40;
    return text.size() > longest ? text.left(longest) + QStringLiteral("…") : text;
}

// The entry as the user typed it, shortened. Characters that show nothing show as U+FFFD, so
// that the user sees why a plain-looking "3" was refused (and a NUL cannot cut the message short).
QString quoted_entry(const QString& text) {
    const QString entry = shortened(text);
    QString shown;
    for_each_code_point(entry, [&](char32_t c, QStringView units) {
        if (invisible(c)) {
            shown += QChar::ReplacementCharacter;
        } else {
            shown += units;
        }
    });
    return u'"' + shown + u'"';
}

// Whether `text` has anything a reader would see.
bool has_visible_character(const QString& text) {
    bool visible = false;
    for_each_code_point(text, [&](char32_t c, QStringView) { visible |= !invisible(c) && !QChar::isSpace(c); });
    return visible;
}

struct parsed_integer {
    std::int64_t value;
    bool saturated;  // the entry is past what 64 bits hold, and `value` the nearest that is
};

parsed_integer parse_integer(field_id field, const QString& text) {
    const QString& label = form_field(field).label;
    const QString entry = text.trimmed();
    if (entry.isEmpty()) throw value_failure(QStringLiteral("%1 el campo está vacío.").arg(label), field);

    const bool negative = entry.front() == u'-';
    const qsizetype first_digit = (negative || entry.front() == u'+') ? 1 : 0;
    bool valid = first_digit < entry.size();
    // Accumulate towards the sign so that the most negative value fits; saturate on overflow.
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (qsizetype i = first_digit; valid && i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (c < u'0' || c > u'9') {
            valid = false;
            break;
        }
        const int digit = c - u'0';
        if (negative) {
            saturated |= value < (bottom + digit) / 10;
            value = saturated ? bottom : value * 10 - digit;
        } else {
            saturated |= value > (top - digit) / 10;
            value = saturated ? top : value * 10 + digit;
        }
    }
    if (!valid) throw value_failure(QStringLiteral("%1 %2 no es un número entero.").arg(label, quoted_entry(text)), field);
    return {value, saturated};
}

}  // namespace

std::int64_t parse_integer_field(field_id field, const QString& text) { return parse_integer(field, text).value; }

qsizetype title_characters(const QString& title) {
    qsizetype count = 0;
    for_each_code_point(title.normalized(QString::NormalizationForm_C), [&](char32_t, QStringView) { ++count; });
    return count;
}

generation_request parse_generation_request(const field_values& fields) {
    const QString title = fields.title.trimmed();
    const parsed_integer pages_entry = parse_integer(field_id::pages, fields.pages);
    const std::int64_t pages = pages_entry.value;
    const std::int64_t width = parse_integer_field(field_id::width, fields.width);
    const std::int64_t height = parse_integer_field(field_id::height, fields.height);

    // A title of nothing but spaces, controls and invisible characters would be an invisible heading.
    if (!has_visible_character(title)) throw value_failure(QStringLiteral("El título no puede estar vacío"), field_id::title);
    // A longer heading pushes the first maze off its page, and every later one with it.
    if (title_characters(title) > max_title_characters) {
        throw value_failure(
            QStringLiteral("El título es demasiado largo: como máximo %1 caracteres").arg(max_title_characters),
            field_id::title);
    }
    if (pages < min_pages) {
        throw value_failure(QStringLiteral("El número de páginas debe ser al menos %1").arg(min_pages), field_id::pages);
    }
    // A size at fault sends the user to the width when the width is wrong, else to the height.
    if (width < maze::min_size || height < maze::min_size) {
        throw value_failure(QStringLiteral("El tamaño mínimo del laberinto es %1x%1").arg(maze::min_size),
                            width < maze::min_size ? field_id::width : field_id::height);
    }
    if (width > maze::max_size || height > maze::max_size) {
        throw value_failure(QStringLiteral("El tamaño máximo del laberinto es %1x%1").arg(maze::max_size),
                            width > maze::max_size ? field_id::width : field_id::height);
    }
    generation_request request{title, pages, static_cast<int>(width), static_cast<int>(height)};
    // Reports quote the user's own digits, not the largest count that stands in for them.
    if (pages_entry.saturated) request.pages_beyond_range = shortened(fields.pages.trimmed());
    return request;
}

}  // namespace app
