// A device that passes every write and seek on to another device and keeps the reason of the
// first one that failed.
//
// The zip library seeks after a failed write, and a seek clears a file's own record of the
// error, so by the time a save reports its failure the device it wrote to may no longer know
// why. This device remembers. It never fails by itself.
#pragma once

#include <QIODevice>
#include <QString>

namespace docx {

class failure_keeping_device : public QIODevice {
public:
    // Wraps `inner`, which is open for writing, outlives this device and says in its
    // errorString() why a call failed.
    explicit failure_keeping_device(QIODevice& inner);

    bool isSequential() const override { return false; }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 position) override;

    // The first failure's reason, or what `inner` says now when nothing failed through this
    // device; "error de escritura" when it says nothing.
    QString failure_reason() const;
    // From now on every call fails at once without reaching `inner`: for a save being given
    // up, whose zip writer would otherwise still write out all it knows as it closes.
    void abandon() { abandoned_ = true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool keep(bool succeeded);

    QIODevice& inner_;
    QString first_failure_;
    bool abandoned_ = false;
};

}  // namespace docx
