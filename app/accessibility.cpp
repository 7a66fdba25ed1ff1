#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>

#include "app/form_layout.h"

namespace app {
namespace {

// A caption: static text, labelling its fields as a buddy label labels one.
class caption_interface : public QAccessibleWidget {
public:
    explicit caption_interface(caption_label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return static_cast<caption_label*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            for (const QPointer<QWidget>& field : static_cast<caption_label*>(widget())->captioned()) {
                if (QAccessibleInterface* iface = field ? QAccessible::queryAccessibleInterface(field.data()) : nullptr) {
                    found.append({iface, QAccessible::Labelled});
                }
            }
        }
        return found;
    }
};

// The program as a screen reader names it: by the window's title, not by the application
// name, which is the menu entry's id so that docks know the window.
class program_interface : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? window_title : QAccessibleApplication::text(t);
    }
};

QAccessibleInterface* program_interfaces(const QString& class_name, QObject* object) {
    if (object == QCoreApplication::instance() && class_name == QLatin1String("QApplication")) return new program_interface;
    if (class_name == QLatin1String("app::generator_window") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);  // owned by Qt's cache
    }
    if (class_name == QLatin1String("app::caption_label")) return new caption_interface(static_cast<caption_label*>(object));
    return nullptr;
}

}  // namespace

void install_accessible_interfaces() {
    static const bool installed = (QAccessible::installFactory(program_interfaces), true);
    (void)installed;
}

void caption_label::caption_fields(const QList<QWidget*>& fields) {
    fields_.clear();
    for (QWidget* field : fields) {
        fields_ << field;
        field->setAccessibleDescription(text());
    }
}

}  // namespace app
