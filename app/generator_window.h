// The generator window: the form of create_layout, and one request per press of "Generar".
//
// "Generar" (a click, Return in any field, or Return, Enter or Space on the focused button)
// hands the field texts to handle_generate_request; "Salir" or the window's close button close
// the window. The window never changes the fields. While a request runs no second one starts
// and the form takes no input (Escape cancels a running request); a long one shows a progress
// dialog, and no pop-up ever shows behind that dialog or a busy cursor. After a value failure
// the keyboard is back in the field at fault, its text selected. A close asked for while a
// request runs closes the window once the request (and its pop-up) has finished.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/form_layout.h"
#include "app/request_handler.h"

namespace app {

class request_progress;

// The services a window's requests use, made once the window exists (pop-ups need a parent).
using services_factory = std::function<request_services(QWidget& window)>;

class generator_window : public QWidget {
    Q_OBJECT

public:
    explicit generator_window(const services_factory& make_services);

    // The current texts of the four fields.
    field_values field_texts() const;
    const form_widgets& widgets() const { return widgets_; }

public slots:
    // Runs one request, unless one is already running.
    void generate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void focus_field(field_id field);

    form_widgets widgets_;
    request_services services_;
    request_progress* progress_ = nullptr;  // the running request's, while there is one
    bool close_requested_ = false;          // a close came while a request ran
    std::vector<std::function<void()>> waiting_reports_;  // failures heard of while a request ran
};

}  // namespace app
