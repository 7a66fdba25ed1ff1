#include "docx/package_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QXmlStreamWriter>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <zlib.h>

#include <optional>

#include "docx/package_parts.h"

namespace docx {
namespace {

enum class compression { stored, deflated };

// Whether the file system that holds `file` has run out of space. Qt loses the system's
// "no space left" when a write gets only part of its data onto the disk, so ask the disk.
bool file_system_full(const QFileDevice& file) {
    if (file.error() == QFileDevice::ResourceError) return true;
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    constexpr qint64 nearly_nothing = 64 * 1024;
    return storage.isValid() && storage.bytesAvailable() < nearly_nothing;
}

// Why writing to `device` failed, in Spanish, with the system's own words as a detail.
QString write_failure_reason(const QIODevice& device) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (file && file_system_full(*file)) return QStringLiteral("no queda espacio en el disco");
    const QString detail = device.errorString();
    if (detail.isEmpty() || detail == QLatin1String("Unknown error")) return QStringLiteral("error de escritura");
    return QStringLiteral("error de escritura (%1)").arg(detail);
}

// Why `path` could not be opened for writing, in Spanish.
QString open_failure_reason(const QFileDevice& file, const QString& path) {
    // A working folder deleted under the program still answers to ".", but has no path.
    if (QDir::isRelativePath(path) && QDir::currentPath().isEmpty()) return QStringLiteral("la carpeta no existe");
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir()) return QStringLiteral("ya existe una carpeta con ese nombre");
    if (!folder.isDir()) return QStringLiteral("la carpeta no existe");
    if (file.error() == QFileDevice::ResourceError) return QStringLiteral("no queda espacio en el disco");
    if (!folder.isWritable()) return QStringLiteral("no hay permiso para escribir en la carpeta");
    return QStringLiteral("no se pudo crear el archivo (%1)").arg(file.errorString());
}

[[noreturn]] void fail(const QString& file_label, const QString& reason) {
    throw save_error(QStringLiteral("no se pudo escribir '%1': %2").arg(file_label, reason).toStdString());
}

// Passes every write on to `file`, keeping the reason of the first one that failed: QuaZip
// seeks after a failed write, and a seek clears the file's own record of the error.
class failure_keeping_device : public QIODevice {
public:
    explicit failure_keeping_device(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.size(); }
    // A seek writes out what the file holds in its buffer, so it can fail like a write.
    bool seek(qint64 position) override { return keep(file_.seek(position)) && QIODevice::seek(position); }
    // The first failure's reason; empty while every write has succeeded.
    const QString& first_failure() const { return first_failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        const qint64 written = file_.write(data, length);
        keep(written == length);
        return written;
    }

private:
    bool keep(bool succeeded) {
        if (!succeeded && first_failure_.isEmpty()) first_failure_ = write_failure_reason(file_);
        return succeeded;
    }

    QFileDevice& file_;
    QString first_failure_;
};

// The zip container over the output device, one entry open at a time.
class zip_package {
public:
    zip_package(QIODevice& device, const QString& file_label) : device_(device), label_(file_label), zip_(&device) {
        // Left to itself QuaZip closes the device when it closes, and for a QSaveFile that means
        // committing it: even when closing after a failure, which would replace the user's file
        // with a broken one. The caller alone decides whether to commit.
        zip_.setAutoClose(false);
        if (!zip_.open(QuaZip::mdCreate)) fail(label_, reason());
    }

    // Opens entry `name`; write_entry_data then appends to it until close_entry.
    void open_entry(const QString& name, compression method) {
        entry_.emplace(&zip_);
        const bool deflate = method == compression::deflated;
        if (!entry_->open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, deflate ? Z_DEFLATED : 0,
                          deflate ? Z_DEFAULT_COMPRESSION : 0)) {
            fail(label_, reason());
        }
    }
    QIODevice& entry_device() { return *entry_; }
    void write_entry_data(const QByteArray& data) {
        if (entry_->write(data) != data.size()) fail(label_, reason());
    }
    void close_entry() {
        entry_->close();
        const bool failed = entry_->getZipError() != ZIP_OK;
        entry_.reset();
        if (failed) fail(label_, reason());
    }
    void add_entry(const QString& name, const QByteArray& data, compression method) {
        open_entry(name, method);
        write_entry_data(data);
        close_entry();
    }
    // Writes the central directory; the package is complete once this returns.
    void finish() {
        zip_.close();
        if (zip_.getZipError() != ZIP_OK) fail(label_, reason());
    }
    // Throws the save_error of a failed write into the open entry when `failed`.
    void fail_if(bool failed) const {
        if (failed) fail(label_, reason());
    }

private:
    // The device's own account of a failure is the most useful; zip errors carry no text.
    QString reason() const {
        if (const auto* keeper = dynamic_cast<const failure_keeping_device*>(&device_); keeper && !keeper->first_failure().isEmpty()) {
            return keeper->first_failure();
        }
        return write_failure_reason(device_);
    }

    QIODevice& device_;
    QString label_;
    QuaZip zip_;
    std::optional<QuaZipFile> entry_;  // declared after zip_: closed before it
};

void write_document_part(zip_package& zip, const document_content& content, int& pictures) {
    zip.open_entry(QLatin1String(parts::document_name), compression::deflated);
    QXmlStreamWriter xml(&zip.entry_device());
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("w:document"));
    for (const auto& [name, uri] : parts::document_namespaces) xml.writeAttribute(QLatin1String(name), QLatin1String(uri));
    xml.writeStartElement(QStringLiteral("w:body"));

    body_writer body(xml);
    if (content.write_body) content.write_body(body);
    pictures = body.picture_count();

    // Children of w:sectPr in schema order: pgSz, then pgMar.
    const page_setup& page = content.page;
    xml.writeStartElement(QStringLiteral("w:sectPr"));
    xml.writeEmptyElement(QStringLiteral("w:pgSz"));
    xml.writeAttribute(QStringLiteral("w:w"), QString::number(page.width_twips));
    xml.writeAttribute(QStringLiteral("w:h"), QString::number(page.height_twips));
    xml.writeEmptyElement(QStringLiteral("w:pgMar"));
    xml.writeAttribute(QStringLiteral("w:top"), QString::number(page.margin_top_twips));
    xml.writeAttribute(QStringLiteral("w:right"), QString::number(page.margin_right_twips));
    xml.writeAttribute(QStringLiteral("w:bottom"), QString::number(page.margin_bottom_twips));
    xml.writeAttribute(QStringLiteral("w:left"), QString::number(page.margin_left_twips));
    xml.writeAttribute(QStringLiteral("w:header"), QStringLiteral("708"));
    xml.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("708"));
    xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
    xml.writeEndElement();

    xml.writeEndElement();  // w:body
    xml.writeEndElement();  // w:document
    xml.writeEndDocument();
    zip.fail_if(xml.hasError());
    zip.close_entry();
}

void write_document_relationships(zip_package& zip, int pictures) {
    zip.open_entry(QLatin1String(parts::document_rels_name), compression::deflated);
    QXmlStreamWriter xml(&zip.entry_device());
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeDefaultNamespace(QLatin1String(parts::relationships_namespace));
    auto relationship = [&xml](const QString& id, const QString& type, const QString& target) {
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), id);
        xml.writeAttribute(QStringLiteral("Type"), type);
        xml.writeAttribute(QStringLiteral("Target"), target);
    };
    relationship(QStringLiteral("rIdStyles"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"),
                 QStringLiteral("styles.xml"));
    relationship(QStringLiteral("rIdSettings"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings"),
                 QStringLiteral("settings.xml"));
    for (int number = 1; number <= pictures; ++number) {
        relationship(parts::picture_relationship_id(number), QLatin1String(parts::image_relationship_type),
                     parts::media_target(number));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    zip.fail_if(xml.hasError());
    zip.close_entry();
}

}  // namespace

void write_package(QIODevice& device, const QString& file_label, const document_content& content) {
    zip_package zip(device, file_label);
    zip.add_entry(QLatin1String(parts::content_types_name), parts::content_types(), compression::deflated);
    zip.add_entry(QLatin1String(parts::package_rels_name), parts::package_relationships(), compression::deflated);
    zip.add_entry(QLatin1String(parts::core_name), parts::core_properties(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(parts::app_name), parts::app_properties(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(parts::styles_name), parts::styles(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(parts::settings_name), parts::settings(content.properties), compression::deflated);

    int pictures = 0;
    write_document_part(zip, content, pictures);
    write_document_relationships(zip, pictures);
    // PNG data is already compressed: stored entries cost nothing to write or to read.
    for (int index = 0; index < pictures; ++index) {
        zip.add_entry(parts::media_name(index + 1), content.picture_png(index), compression::stored);
    }
    zip.finish();
}

void save_document(const QString& path, const document_content& content) {
    save_document(path, content, [](const QString& target) { return std::make_unique<QSaveFile>(target); });
}

void save_document(const QString& path, const document_content& content, const save_file_factory& make_file) {
    const std::unique_ptr<QSaveFile> made = make_file(path);
    QSaveFile& file = *made;
    if (!file.open(QIODevice::WriteOnly)) {
        throw save_error(QStringLiteral("no se pudo crear '%1': %2").arg(path, open_failure_reason(file, path)).toStdString());
    }
    failure_keeping_device device(file);
    write_package(device, path, content);
    if (!file.commit()) {
        throw save_error(QStringLiteral("no se pudo guardar '%1': %2").arg(path, write_failure_reason(file)).toStdString());
    }
}

}  // namespace docx
