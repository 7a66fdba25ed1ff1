#include "app/generator_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <utility>

#include "app/accessibility.h"
#include "app/request_progress.h"

namespace app {
namespace {

// Everything by which a user can change the form: keys and input methods, the mouse and its
// context menu, touch and pen, and text dropped on it.
bool is_user_input(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
    }
}

bool is_enter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

}  // namespace

generator_window::generator_window(const services_factory& make_services) {
    install_accessible_interfaces();
    setWindowTitle(window_title);
    widgets_ = build_form(*this, create_layout());
    services_ = make_services(*this);
    // Whoever shows a pop-up during a request, the dialog and the busy cursor go first.
    services_.desktop.show_popup = [this, show = std::move(services_.desktop.show_popup)](
                                       worksheet::popup_kind kind, const QString& first, const QString& second) {
        if (progress_) progress_->finish();
        show(kind, first, second);
    };
    // An open request that fails while a later request runs says so once that one has ended,
    // rather than end its progress dialog for it.
    services_.desktop.open_file = [this, open = std::move(services_.desktop.open_file)](
                                      const QString& path, worksheet::open_failure_callback on_failure) {
        open(path, [this, on_failure = std::move(on_failure)](const worksheet::open_failure& reason) {
            if (progress_) {
                waiting_reports_.push_back([on_failure, reason] { on_failure(reason); });
            } else {
                on_failure(reason);
            }
        });
    };

    QPushButton* generate_button = widgets_.buttons.value(generate_event);
    generate_button->setDefault(true);
    connect(generate_button, &QPushButton::clicked, this, &generator_window::generate);
    connect(widgets_.buttons.value(exit_event), &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* button : std::as_const(widgets_.buttons)) {
        button->setAutoDefault(true);  // Return and Enter press a focused button, as Space does
        button->installEventFilter(this);
    }
    for (QLineEdit* field : std::as_const(widgets_.fields)) {
        connect(field, &QLineEdit::returnPressed, this, &generator_window::generate);
        field->installEventFilter(this);
    }
    installEventFilter(this);
    widgets_.fields.value(form_field(field_id::title).key)->setFocus();
}

field_values generator_window::field_texts() const {
    field_values values;
    for (const field_spec& field : form_fields()) values.*field.text = widgets_.fields.value(field.key)->text();
    return values;
}

void generator_window::generate() {
    if (progress_) return;  // a pop-up or the progress dialog of the running request let this through
    std::optional<field_id> at_fault;
    {
        request_progress progress(*this);
        progress_ = &progress;
        const auto idle = qScopeGuard([this] { progress_ = nullptr; });
        at_fault = handle_generate_request(field_texts(), services_, progress.callback());
    }
    if (at_fault) focus_field(*at_fault);
    for (const auto& report : std::exchange(waiting_reports_, {})) report();
    if (std::exchange(close_requested_, false)) close();
}

void generator_window::focus_field(field_id field) {
    // Typing then replaces what was wrong; the text itself stays as the user left it.
    QLineEdit* edit = widgets_.fields.value(form_field(field).key);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool generator_window::eventFilter(QObject* watched, QEvent* event) {
    if (progress_ && is_user_input(*event)) {
        // The form is not for editing while a request reads it; Escape stops the request.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) progress_->cancel();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return held down would queue a request per repeat: one press is one request.
        if (is_enter(*key) && key->isAutoRepeat()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void generator_window::closeEvent(QCloseEvent* event) {
    if (progress_) {
        // Not now, with a document half written: once the request has finished.
        close_requested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace app
