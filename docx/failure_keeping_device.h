// A device that passes every write and seek on to another device and keeps the reason of the
// first one that failed.
//
// The zip library seeks after a failed write, and a seek clears a file's own record of the
// error, so by the time a save reports its failure the device it wrote to may no longer know
// why. This device remembers. It never fails by itself.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

namespace docx {

class failure_keeping_device : public QIODevice {
public:
    // Why `device` refused the call that just failed, in Spanish.
    using reason_reader = std::function<QString(const QIODevice& device)>;

    // Wraps `inner`, which is open for writing and outlives this device.
    failure_keeping_device(QIODevice& inner, reason_reader read_reason);

    bool isSequential() const override { return false; }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 position) override;

    // The first failure's reason; empty while every call has succeeded.
    const QString& first_failure() const { return first_failure_; }
    // first_failure, or why `inner` stands failed now when nothing failed through this device.
    QString failure_reason() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool keep(bool succeeded);

    QIODevice& inner_;
    reason_reader read_reason_;
    QString first_failure_;
};

}  // namespace docx
