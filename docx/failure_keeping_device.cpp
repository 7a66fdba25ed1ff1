#include "docx/failure_keeping_device.h"

namespace docx {

namespace {

QString reason_of(const QIODevice& device) {
    const QString reason = device.errorString();
    // Qt's own word for "no reason", in either language, says nothing either.
    const bool says_nothing = reason.isEmpty() || reason == QLatin1String("Unknown error") ||
                              reason == QStringLiteral("Error desconocido");
    return says_nothing ? QStringLiteral("error de escritura") : reason;
}

}  // namespace

failure_keeping_device::failure_keeping_device(QIODevice& inner) : inner_(inner) { open(QIODevice::WriteOnly); }

// A seek writes out what a file holds in its buffer, so it can fail like a write.
bool failure_keeping_device::seek(qint64 position) {
    return !abandoned_ && keep(inner_.seek(position)) && QIODevice::seek(position);
}

QString failure_keeping_device::failure_reason() const {
    return first_failure_.isEmpty() ? reason_of(inner_) : first_failure_;
}

qint64 failure_keeping_device::writeData(const char* data, qint64 length) {
    if (abandoned_) return -1;
    const qint64 written = inner_.write(data, length);
    keep(written == length);
    return written;
}

bool failure_keeping_device::keep(bool succeeded) {
    if (!succeeded && first_failure_.isEmpty()) first_failure_ = reason_of(inner_);
    return succeeded;
}

}  // namespace docx
