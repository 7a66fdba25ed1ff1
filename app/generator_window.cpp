#include "app/generator_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/request_progress.h"

namespace app {

generator_window::generator_window(const services_factory& make_services) {
    setWindowTitle(window_title);
    widgets_ = build_form(*this, create_layout());
    services_ = make_services(*this);

    QPushButton* generate_button = widgets_.buttons.value(generate_event);
    generate_button->setDefault(true);
    connect(generate_button, &QPushButton::clicked, this, &generator_window::generate);
    connect(widgets_.buttons.value(exit_event), &QPushButton::clicked, this, &QWidget::close);
    for (QLineEdit* field : std::as_const(widgets_.fields)) {
        connect(field, &QLineEdit::returnPressed, this, &generator_window::generate);
        field->installEventFilter(this);
    }
    widgets_.fields.value(QStringLiteral("title"))->setFocus();
}

field_values generator_window::field_texts() const {
    const auto text = [this](const char* key) { return widgets_.fields.value(QLatin1String(key))->text(); };
    return {text("title"), text("pages"), text("width"), text("height")};
}

void generator_window::generate() {
    if (busy_) return;  // a pop-up or the progress dialog of the running request let this through
    busy_ = true;
    request_progress progress(*this);
    request_services services = services_;
    services.progress = [&progress](std::int64_t done, std::int64_t total) { return progress.report(done, total); };
    handle_generate_request(field_texts(), services);
    busy_ = false;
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
