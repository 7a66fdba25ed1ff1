/*
 * Lets the base style paint every control, then strokes a ring over a push button that is both
 * focused and enabled.
 */
#include "app/focus_style.h"

#include <QPainter>
#include <QStyleOption>

namespace app {

void focus_marking_style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    const bool focused_button =
        element == CE_PushButton && (option->state & State_HasFocus) && (option->state & State_Enabled);
    if (!focused_button) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 2.5 puts the ring 1.5 to 3.5
    // inside the edge.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    painter->restore();
}

}  // namespace app
