#include "docx/abandonable_device.h"

namespace docx {

abandonable_device::abandonable_device(QIODevice& inner) : inner_(inner) { open(QIODevice::WriteOnly); }

// The zip writer seeks back to complete what it has written: `inner` must follow it there.
bool abandonable_device::seek(qint64 position) { return !abandoned_ && inner_.seek(position) && QIODevice::seek(position); }

QString abandonable_device::failure_reason() const {
    const QString reason = inner_.errorString();
    // Qt's own word for "no reason", in either language, says nothing either.
    const bool says_nothing = reason.isEmpty() || reason == QLatin1String("Unknown error") ||
                              reason == QStringLiteral("Error desconocido");
    return says_nothing ? QStringLiteral("error de escritura") : reason;
}

qint64 abandonable_device::writeData(const char* data, qint64 length) {
    return abandoned_ ? -1 : inner_.write(data, length);
}

}  // namespace docx
