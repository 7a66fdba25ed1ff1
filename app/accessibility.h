// What a screen reader hears of the window beyond what Qt tells it by itself: the program is
// named by its window's title, the window is a frame (an application's main window), not a
// filler, and a caption over some fields is their label too, so that a field is heard with the
// caption it sits under.
//
// Qt 6.4 ties a label to one field only (its buddy) and reports a plain QWidget window as a
// client area; the interfaces installed here add the rest. Nothing here fails.
#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>

namespace app {

// A label that stands over some fields as their caption.
class caption_label : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Makes this the label of `fields` for screen readers: it reports a label-for relation to
    // each of them, and each field's description is this caption's text.
    void caption_fields(const QList<QWidget*>& fields);
    QList<QPointer<QWidget>> captioned() const { return fields_; }

private:
    QList<QPointer<QWidget>> fields_;
};

// Installs the accessible interfaces of this program's window and captions, once; later calls
// do nothing. Takes effect for interfaces asked for afterwards.
void install_accessible_interfaces();

}  // namespace app
