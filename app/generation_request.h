// The four fields of the form turned into a checked request, or the reason why not.
//
// Pure functions of the field texts: no widgets, no effects. Every rejection is a
// value_failure whose what() is the exact Spanish message for the user and which names the
// field the user must correct.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "app/form_fields.h"

namespace app {

inline constexpr std::int64_t min_pages = 1;
// The longest title that shares page 1 with its label and its 6-inch maze, with room to spare,
// in every script and font measured, wide letters, scripts without spaces and emoji included.
inline constexpr qsizetype max_title_characters = 120;

// A number or a field the user must correct; what() is the message to show, in UTF-8.
class value_failure : public std::runtime_error {
public:
    value_failure(const QString& message, field_id field) : std::runtime_error(message.toStdString()), field_(field) {}
    // The field at fault, where the keyboard should go once the message has been read.
    field_id field() const { return field_; }

private:
    field_id field_;
};

struct generation_request {
    QString title;       // trimmed, never empty
    std::int64_t pages;  // at least 1
    int width;           // 5..51 cells, not yet rounded to odd
    int height;
    // The page count as typed (trimmed, shortened when long) when it is past what `pages` can
    // hold, which then holds its largest value: such a request is more than can be made.
    std::optional<QString> pages_beyond_range = std::nullopt;
};

// The text of field `field` as a base-10 integer: optional white space, an optional "+" or
// "-", ASCII digits, optional white space. Values beyond 64 bits saturate, so they still
// compare beyond every limit. Throws value_failure naming the field by its label and quoting
// `text` when it is not such a number.
// Example: parse_integer_field(field_id::width, " -7 ") == -7.
std::int64_t parse_integer_field(field_id field, const QString& text);

// The length of `title` as the title check counts it: code points of its composed form, so an
// accented letter typed as letter and accent counts once and an emoji sequence counts each of
// its parts (a reader whose font lacks the sequence draws them side by side).
qsizetype title_characters(const QString& title);

// Trims the title, parses pages, width and height in that order, then checks that the title is
// not empty and not too long, the page count, the minimum and the maximum size in that order.
// Throws the first value_failure.
generation_request parse_generation_request(const field_values& fields);

}  // namespace app
