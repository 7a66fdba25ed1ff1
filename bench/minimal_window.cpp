// The yardstick for the program's start: the least Qt Widgets window of the same kind, four
// labelled fields and two buttons, with nothing else (see bench/start-time).
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ventana mínima"));
    auto* form = new QFormLayout(&window);  // the layout and its widgets are owned by the window
    for (const char* label : {"Uno:", "Dos:", "Tres:", "Cuatro:"}) form->addRow(QString::fromUtf8(label), new QLineEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Aceptar")));
    buttons->addWidget(new QPushButton(QStringLiteral("Salir")));
    form->addRow(buttons);
    window.show();
    return QApplication::exec();
}
