#include "docx/package_writer.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <zlib.h>

#include <optional>
#include <vector>

#include "docx/body_writer.h"
#include "docx/abandonable_device.h"
#include "docx/media_store.h"
#include "docx/package_names.h"
#include "docx/package_parts.h"
#include "docx/save_with_calls.h"

namespace docx {
namespace {

enum class compression { stored, deflated };

// What the zip library is handed at a time, at the least: it pays for every write (a
// checksum, a deflate call), and the document's parts come a paragraph or a relationship at a
// time.
constexpr qsizetype piece_bytes = 64 * 1024;

// The XML of a page repeats itself so much that the fastest level finds nearly all there is
// to find: measured on 2,000 pages, 4 % fewer instructions than the default level for 3 more
// bytes a page.
constexpr int xml_deflate_level = 1;

[[noreturn]] void fail(const QString& file_label, const QString& reason) {
    throw save_error(QStringLiteral("no se pudo escribir '%1': %2").arg(file_label, reason).toStdString());
}

// The zip container over the output device, one entry open at a time.
class zip_package {
public:
    zip_package(abandonable_device& device, const QString& file_label)
        : device_(device), label_(file_label), zip_(&device) {
        // Left to itself QuaZip closes the device when it closes, which for a file that commits on
        // close would put a broken package in place after a failure. The caller alone decides.
        zip_.setAutoClose(false);
        if (!zip_.open(QuaZip::mdCreate)) fail(label_, reason());
    }

    // Opens entry `name`; write_entry_data then appends to it until close_entry.
    void open_entry(const QString& name, compression method) {
        entry_.emplace(&zip_);
        const bool deflate = method == compression::deflated;
        if (!entry_->open(QIODevice::WriteOnly, entry_info(name), nullptr, 0, deflate ? Z_DEFLATED : 0,
                          deflate ? xml_deflate_level : 0)) {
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
    QString reason() const { return device_.failure_reason(); }
    // Every entry is dated when the package was begun: asking the clock for each would have the
    // C library look at the time zone's file for every picture.
    QuaZipNewInfo entry_info(const QString& name) const {
        QuaZipNewInfo info = dated_;
        info.name = name;
        return info;
    }

    abandonable_device& device_;
    QString label_;
    QuaZip zip_;
    QuaZipNewInfo dated_{QString()};
    std::optional<QuaZipFile> entry_;  // declared after zip_: closed before it
};


// Hands what is written to it on to `inner` in pieces of at least piece_bytes, and the rest
// when asked to. Once `inner` refuses a piece, every later write is dropped and pass_on
// answers false.
class gathering_device : public QIODevice {
public:
    explicit gathering_device(QIODevice& inner) : inner_(inner) {
        gathered_.reserve(piece_bytes + piece_bytes / 4);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Writes out what is gathered; false when `inner` refused this or an earlier piece.
    bool pass_on() {
        if (!refused_ && !gathered_.isEmpty()) refused_ = inner_.write(gathered_) != gathered_.size();
        gathered_.resize(0);
        return !refused_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (refused_) return -1;
        gathered_.append(data, length);
        if (gathered_.size() >= piece_bytes && !pass_on()) return -1;
        return length;
    }

private:
    QIODevice& inner_;
    QByteArray gathered_;
    bool refused_ = false;
};

// The document part's relationships, one a picture, each to the media file that holds its
// picture (`media_of`, by picture), written in pieces: a long worksheet has hundreds of
// thousands of them. `working` hears of the writer now and then.
void write_document_relationships(zip_package& zip, const std::vector<int>& media_of, const document_content& content) {
    zip.open_entry(QLatin1String(names::document_relationships_part), compression::deflated);
    QByteArray text = parts::document_relationships_head();
    for (std::size_t index = 0; index < media_of.size(); ++index) {
        parts::append_picture_relationship(text, static_cast<int>(index) + 1, media_of[index]);
        if (text.size() >= piece_bytes) {
            zip.write_entry_data(text);
            text.resize(0);
            if (content.working) content.working(save_phase::relationships);
        }
    }
    text += parts::relationships_closing;
    zip.write_entry_data(text);
    zip.close_entry();
}

// Every part of the package, in order, then the zip's central directory.
void write_parts(zip_package& zip, const document_content& content) {
    zip.add_entry(QLatin1String(names::content_types_part), parts::content_types(), compression::deflated);
    zip.add_entry(QLatin1String(names::package_relationships_part), parts::package_relationships(), compression::deflated);
    zip.add_entry(QLatin1String(names::core_properties_part), parts::core_properties(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(names::app_properties_part), parts::app_properties(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(names::styles_part), parts::styles(content.properties), compression::deflated);
    zip.add_entry(QLatin1String(names::settings_part), parts::settings(content.properties), compression::deflated);

    int pictures = 0;
    {
        // Written into its entry as it is produced; the entry fails if the writer could not write.
        zip.open_entry(QLatin1String(names::document_part), compression::deflated);
        gathering_device gathered(zip.entry_device());
        pictures = write_document_part(gathered, content);
        zip.fail_if(!gathered.pass_on());
        zip.close_entry();
    }
    // PNG data is already compressed: stored entries cost nothing to write or to read. A
    // picture identical to an earlier one is not stored again; its relationship, written once
    // every picture is known, names the earlier one's file.
    std::vector<int> media_of;
    media_of.reserve(static_cast<std::size_t>(pictures));
    media_store media;
    for (int index = 0; index < pictures; ++index) {
        const QByteArray png = content.picture_png(index);
        const media_store::placement placed = media.place(png);
        if (placed.is_new) zip.add_entry(names::media_entry(placed.media_number), png, compression::stored);
        media_of.push_back(placed.media_number);
    }
    write_document_relationships(zip, media_of, content);
    if (content.working) content.working(save_phase::completing);
    zip.finish();
}

}  // namespace

void write_package(QIODevice& device, const QString& file_label, const document_content& content) {
    abandonable_device output(device);
    zip_package zip(output, file_label);
    try {
        write_parts(zip, content);
    } catch (...) {
        // Whatever the package holds now is thrown away: the zip writer need not finish it.
        output.abandon();
        throw;
    }
}

void save_document(const QString& path, const document_content& content) { save_document(path, content, {}); }

void save_document(const QString& path, const document_content& content, const file_replace::file_system_calls& calls) {
    try {
        file_replace::replacement_file file(path, calls);
        if (content.working) file.set_waiting([&content] { content.working(save_phase::writing_to_disk); });
        try {
            write_package(file, file.shown_path(), content);
        } catch (const save_error&) {
            file.rethrow_if_given_up();  // a cancel heard while the disk was waited for
            throw;
        }
        file.flush_to_disk();
        // The last moment to give up: the earlier document is still in its place.
        if (content.working) content.working(save_phase::completing);
        file.put_in_place();
    } catch (const file_replace::replace_error& failure) {
        throw save_error(failure.what());
    }
}

}  // namespace docx
