// The four fields of the form, described once: the layout shows them, the window reads them
// and the parser names them in its messages from this one table, so a key, a label or a
// default text cannot differ from one place to the next.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace app {

// A size in characters of the form's font.
struct text_size {
    int columns;
    int rows;
    friend bool operator==(const text_size&, const text_size&) = default;
};

enum class field_id { title, pages, width, height };

// The texts of the form's fields.
struct field_values {
    QString title;
    QString pages;
    QString width;
    QString height;
};

struct field_spec {
    field_id id;
    QString key;                    // the field's key, as the form and its tests name it
    QString label;                  // the label in front of the field, ending in ":"
    QString default_text;
    std::optional<text_size> size;  // none: the toolkit's default
    QString field_values::*text;    // where a read of the form puts the field's text
};

// The fields in form order: title, pages, width, height.
const std::array<field_spec, 4>& form_fields();

// The description of field `id`.
const field_spec& form_field(field_id id);

}  // namespace app
