// The generator window's form as plain data, and the Qt widgets built from it.
//
// create_layout describes the seven rows of the form without touching a display, so the
// layout can be checked in a test and read at a glance; build_form turns the description into
// widgets. Sizes are in characters of the form's font: (columns, rows).
#pragma once

#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/form_fields.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

enum class element_kind { label, field, button };
enum class justification { left, right };

struct font_spec {
    QString family;
    int point_size;
    bool bold;
    friend bool operator==(const font_spec&, const font_spec&) = default;
};

struct form_element {
    element_kind kind;
    QString text;                     // a label's or button's caption, a field's default text
    QString key;                      // a field's key; empty for labels and buttons
    std::optional<text_size> size;    // none: the toolkit's default
    std::optional<font_spec> font;    // none: the window's font
    justification justify = justification::left;
    bool full_width = false;          // stretched over the window's whole width
    QStringList captioned_keys = {};  // a caption's: the fields it stands over
};

using form_row = std::vector<form_element>;

inline const QString window_title = QStringLiteral("Generador de Laberintos");
inline const QString generate_event = QStringLiteral("Generar");
inline const QString exit_event = QStringLiteral("Salir");

// The seven rows of the form, top to bottom.
std::vector<form_row> create_layout();

// The widgets build_form made that the window works with.
struct form_widgets {
    QMap<QString, QLineEdit*> fields;        // by key
    QMap<QString, QPushButton*> buttons;     // by caption
    QList<QWidget*> focus_order;             // fields and buttons, in form order
    QList<QWidget*> sized_labels;            // labels with a size of their own
};

// Fills `window` (which owns every widget made) with `rows`.
form_widgets build_form(QWidget& window, const std::vector<form_row>& rows);

}  // namespace app
