// The program's pop-up: a message box over its window with a first text ("Error", "¡Éxito!")
// as its title and again inside it, in bold, the second text below it, and one "Aceptar".
//
// Desktops that attach a dialog to its window without a title bar, or Wayland sessions that
// draw no frame for some dialogs, would otherwise never show the first text: so it is always
// inside. The box is modal to the window and keeps the keyboard while it is up: a click on the
// window it blocks (the second press of a double-click on "Generar" included) hands the
// activation back to the box, so Return, Space and Escape always reach "Aceptar".
#pragma once

#include <QString>

#include "worksheet/desktop_services.h"

class QWidget;

namespace app {

// Shows the pop-up modal to `window` and returns once the user has dismissed it. Throws
// nothing of its own.
void show_alert(QWidget& window, worksheet::popup_kind kind, const QString& first, const QString& second);

}  // namespace app
