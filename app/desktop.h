// The real desktop behind worksheet::desktop_services: Qt message boxes, the desktop's own
// open request, and standard output.
#pragma once

#include "app/request_handler.h"

class QTranslator;
class QWidget;

namespace app {

// Loads Qt's own Spanish texts (context menus, standard buttons) into `translator` and installs
// it, whatever the user's locale. Returns false when the translation is not installed.
bool install_spanish_translations(QTranslator& translator);

// show_alert over `window` for the pop-ups; the open request through a
// document_opener owned by `window`; write_diagnostic_line for the lines.
worksheet::desktop_services real_desktop(QWidget& window);

// The services of the running program: real_desktop with the real generator and writer.
request_services real_services(QWidget& window);

}  // namespace app
