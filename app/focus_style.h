// The toolkit's own look, with the push button that has the keyboard marked so that it is
// seen at a glance: a ring in the highlight colour inside its frame. The default look marks it
// with a thin line that is easy to miss when "Generar" is also drawn as the default button.
#pragma once

#include <QProxyStyle>

namespace app {

class focus_marking_style : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace app
