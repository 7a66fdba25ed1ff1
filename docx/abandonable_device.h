// A device that passes every write and seek on to another device until the save it serves is
// given up, and from then on refuses them without reaching that device.
//
// Its failure_reason() is the other device's own account of a failure, with a plain Spanish
// word in place of Qt's "no reason". It never fails by itself before it is given up.
#pragma once

#include <QIODevice>
#include <QString>

namespace docx {

class abandonable_device : public QIODevice {
public:
    // Wraps `inner`, which is open for writing, outlives this device and says in its
    // errorString() why a call failed.
    explicit abandonable_device(QIODevice& inner);

    bool isSequential() const override { return false; }
    qint64 size() const override { return inner_.size(); }
    bool seek(qint64 position) override;

    // What `inner` says of its last failure; "error de escritura" when it says nothing.
    QString failure_reason() const;
    // From now on every call fails at once without reaching `inner`: for a save being given
    // up, whose zip writer would otherwise still write out all it knows as it closes.
    void abandon() { abandoned_ = true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice& inner_;
    bool abandoned_ = false;
};

}  // namespace docx
