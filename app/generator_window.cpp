#include "app/generator_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "app/request_progress.h"

namespace app {

generator_window::generator_window(const services_factory& make_services) {
    setWindowTitle(window_title);
    widgets_ = build_form(*this, create_layout());
    services_ = make_services(*this);
    // Whoever shows a pop-up during a request, the dialog and the busy cursor go first.
    services_.desktop.show_popup = [this, show = std::move(services_.desktop.show_popup)](
                                       worksheet::popup_kind kind, const QString& first, const QString& second) {
        if (progress_) progress_->finish();
        show(kind, first, second);
    };

    QPushButton* generate_button = widgets_.buttons.value(generate_event);
    generate_button->setDefault(true);
    connect(generate_button, &QPushButton::clicked, this, &generator_window::generate);
    connect(widgets_.buttons.value(exit_event), &QPushButton::clicked, this, &QWidget::close);
    for (QLineEdit* field : std::as_const(widgets_.fields)) {
        connect(field, &QLineEdit::returnPressed, this, &generator_window::generate);
        field->installEventFilter(this);
    }
    widgets_.fields.value(form_field(field_id::title).key)->setFocus();
}

field_values generator_window::field_texts() const {
    field_values values;
    for (const field_spec& field : form_fields()) values.*field.text = widgets_.fields.value(field.key)->text();
    return values;
}

void generator_window::generate() {
    if (progress_) return;  // a pop-up or the progress dialog of the running request let this through
    request_progress progress(*this);
    progress_ = &progress;
    const auto idle = qScopeGuard([this] { progress_ = nullptr; });
    handle_generate_request(field_texts(), services_, progress.callback());
}

bool generator_window::eventFilter(QObject* watched, QEvent* event) {
    // Return held down would queue a request per repeat: one press is one request.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->isAutoRepeat()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
