#include "app/form_layout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/accessibility.h"

namespace app {
namespace {

constexpr text_size label_size{15, 1};

form_element label(const QString& text, std::optional<text_size> size = label_size) {
    return {element_kind::label, text, {}, size, {}};
}

// A field's row: its label, then the field itself.
form_row field_row(field_id id) {
    const field_spec& spec = form_field(id);
    return {label(spec.label), {element_kind::field, spec.default_text, spec.key, spec.size, {}}};
}

form_element button(const QString& caption) { return {element_kind::button, caption, {}, {}, {}}; }

// Width of `columns` average characters of `widget`'s font.
int text_width(const QWidget& widget, int columns) { return QFontMetrics(widget.font()).averageCharWidth() * columns; }

QWidget* make_widget(QWidget& window, const form_element& element, form_widgets& made) {
    switch (element.kind) {
        case element_kind::label: {
            // owned by the window
            QLabel* widget = element.captioned_keys.isEmpty() ? new QLabel(element.text, &window)
                                                              : new caption_label(element.text, &window);
            if (element.font) {
                QFont font(element.font->family, element.font->point_size);
                font.setBold(element.font->bold);
                widget->setFont(font);
            }
            if (element.justify == justification::right) widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (element.size) {
                widget->setMinimumWidth(text_width(*widget, element.size->columns));
                made.sized_labels << widget;
            }
            return widget;
        }
        case element_kind::field: {
            auto* widget = new QLineEdit(element.text, &window);
            widget->setObjectName(element.key);
            if (element.size) {
                // Room for that many digits (wider than the average character), the frame, the
                // text margins and the line edit's own padding around its text and cursor.
                const int frame = 2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
                const QMargins margins = widget->textMargins();
                const int digits = QFontMetrics(widget->font()).horizontalAdvance(QString(element.size->columns, u'0'));
                widget->setFixedWidth(std::max(digits, text_width(*widget, element.size->columns)) + frame +
                                      margins.left() + margins.right() + 12);
            } else {
                widget->setMinimumWidth(text_width(*widget, 30));
            }
            made.fields.insert(element.key, widget);
            made.focus_order << widget;
            return widget;
        }
        case element_kind::button: {
            auto* widget = new QPushButton(element.text, &window);
            made.buttons.insert(element.text, widget);
            made.focus_order << widget;
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<form_row> create_layout() {
    form_element caption = label(QStringLiteral("Tamaño del laberinto"), std::nullopt);
    caption.font = font_spec{QStringLiteral("Helvetica"), 10, true};
    caption.captioned_keys = {form_field(field_id::width).key, form_field(field_id::height).key};
    form_element credit = label(QStringLiteral("Velkarima"), std::nullopt);
    credit.justify = justification::right;
    credit.full_width = true;
    return {
        field_row(field_id::title),
        field_row(field_id::pages),
        {caption},
        field_row(field_id::width),
        field_row(field_id::height),
        {button(generate_event), button(exit_event)},
        {credit},
    };
}

form_widgets build_form(QWidget& window, const std::vector<form_row>& rows) {
    form_widgets made;
    std::vector<std::pair<caption_label*, QStringList>> captions;  // tied to their fields once all exist
    auto* column = new QVBoxLayout(&window);
    for (const form_row& row : rows) {
        auto* line = new QHBoxLayout;
        column->addLayout(line);
        QLabel* pending_buddy = nullptr;
        bool stretches = false;
        for (const form_element& element : row) {
            QWidget* widget = make_widget(window, element, made);
            const bool wide = element.full_width || (element.kind == element_kind::field && !element.size);
            line->addWidget(widget, wide ? 1 : 0);
            stretches |= wide;
            // A field takes its accessible name and its keyboard mnemonic from the label before it.
            if (auto* text = qobject_cast<QLabel*>(widget)) {
                pending_buddy = text;
                if (auto* caption = qobject_cast<caption_label*>(text)) captions.emplace_back(caption, element.captioned_keys);
            }
            if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && pending_buddy) {
                pending_buddy->setBuddy(edit);
                edit->setAccessibleName(pending_buddy->text());
            }
        }
        if (!stretches) line->addStretch(1);
    }
    for (const auto& [caption, keys] : captions) {
        QList<QWidget*> fields;
        for (const QString& key : keys) fields << made.fields.value(key);
        caption->caption_fields(fields);
    }
    // A taller window keeps the rows together: the extra height goes below the last one.
    column->addStretch(1);
    // Labels of one size share one width, so the fields after them line up; a caption longer
    // than its columns widens them all rather than being cut off.
    int label_width = 0;
    for (QWidget* label : std::as_const(made.sized_labels)) label_width = std::max(label_width, label->sizeHint().width());
    for (QWidget* label : std::as_const(made.sized_labels)) label->setFixedWidth(std::max(label_width, label->minimumWidth()));

    for (qsizetype i = 1; i < made.focus_order.size(); ++i) {
        QWidget::setTabOrder(made.focus_order[i - 1], made.focus_order[i]);
    }
    return made;
}

}  // namespace app
