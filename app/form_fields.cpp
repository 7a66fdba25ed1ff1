/*
 * Keeps the form's field table, built on the first call and shared by reference afterwards, and
 * finds an entry by its position.
 */
#include "app/form_fields.h"

namespace app {

const std::array<field_spec, 4>& form_fields() {
    // The title has no size, so build_form lets it stretch; the others get a fixed width with room
    // for five digits.
    static const std::array<field_spec, 4> fields{{
        {field_id::title, QStringLiteral("title"), QStringLiteral("Título del laberinto:"),
         QStringLiteral("Ayuda al pez a llegar al agua"), std::nullopt, &field_values::title},
        {field_id::pages, QStringLiteral("pages"), QStringLiteral("Número de páginas:"), QStringLiteral("3"),
         text_size{5, 1}, &field_values::pages},
        {field_id::width, QStringLiteral("width"), QStringLiteral("Ancho:"), QStringLiteral("21"), text_size{5, 1},
         &field_values::width},
        {field_id::height, QStringLiteral("height"), QStringLiteral("Alto:"), QStringLiteral("21"), text_size{5, 1},
         &field_values::height},
    }};
    return fields;
}

// The enum value is the index, unchecked, so the table must keep field_id's order: width is 2, the
// third entry.
const field_spec& form_field(field_id id) { return form_fields()[static_cast<std::size_t>(id)]; }

}  // namespace app
