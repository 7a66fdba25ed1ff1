// The generator window: the form of create_layout, and one request per press of "Generar".
//
// "Generar" (or Return in any field) hands the field texts to handle_generate_request; "Salir"
// or the window's close button close the window. The window never changes the fields. While a
// request runs no second one starts; a long one shows a progress dialog that can cancel it,
// and no pop-up ever shows behind that dialog or a busy cursor.
#pragma once

#include <QWidget>

#include <functional>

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

private:
    form_widgets widgets_;
    request_services services_;
    request_progress* progress_ = nullptr;  // the running request's, while there is one
};

}  // namespace app
