/*
 * Reads a written package back so that tests can look inside it. The zip entries become a map from
 * name to bytes and compression method, and the main document part is then parsed from that map
 * into a flat list of paragraphs. Separately, an external checker can be run on a package on disk,
 * with its output kept as the report.
 */
#include "package_reader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace testing {

namespace {

// All or nothing: one entry that cannot be opened or read gives std::nullopt, not a partial map.
// An archive without entries gives an empty map, and of two entries with one name the later stays.
std::optional<QMap<QString, package_entry>> read_entries(QuaZip& zip) {
    if (!zip.open(QuaZip::mdUnzip)) return std::nullopt;
    QMap<QString, package_entry> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        entries.insert(info.name, {file.readAll(), info.method});
        file.close();
        // The checksum is compared on closing, once all the data has been read, so the error has
        // to be asked for after close().
        if (file.getZipError() != UNZ_OK) return std::nullopt;  // CRC mismatch
    }
    return entries;
}

}  // namespace

std::optional<QMap<QString, package_entry>> read_package(const QString& path) {
    QuaZip zip(path);
    return read_entries(zip);
}

std::optional<QMap<QString, package_entry>> read_package_bytes(const QByteArray& bytes) {
    // Declared before the zip that reads from it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    QuaZip zip(&buffer);
    return read_entries(zip);
}

// One forward pass over the XML. `current` is the paragraph being filled, null outside any; what
// is found there goes to it, while page margins go to the body itself.
document_body read_body(const QByteArray& document_xml) {
    document_body body;
    QXmlStreamReader xml(document_xml);
    body_paragraph* current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("w:p")) current = nullptr;
            continue;
        }
        const QStringView name = xml.qualifiedName();
        // Matches the name with its prefix, as written in the file; an absent attribute gives an
        // empty string.
        const auto attribute = [&xml](const char* qualified) {
            for (const auto& a : xml.attributes()) {
                if (a.qualifiedName() == QLatin1String(qualified)) return a.value().toString();
            }
            return QString();
        };
        if (name == QLatin1String("w:p")) {
            body.paragraphs.emplace_back();
            // Taken again after each append, since growing the list may move the earlier
            // paragraphs.
            current = &body.paragraphs.back();
        } else if (name == QLatin1String("w:pgMar")) {
            // Tested ahead of `current` because section settings can stand outside every
            // paragraph. The order is top, right, bottom, left.
            body.margins << QStringLiteral("%1 %2 %3 %4")
                                .arg(attribute("w:top"), attribute("w:right"), attribute("w:bottom"), attribute("w:left"));
        } else if (!current) {
            continue;
        } else if (name == QLatin1String("w:pStyle")) {
            current->style = attribute("w:val");
        } else if (name == QLatin1String("w:jc")) {
            current->justification = attribute("w:val");
        } else if (name == QLatin1String("w:pageBreakBefore")) {
            current->page_break_before = true;
        } else if (name == QLatin1String("w:br") && attribute("w:type") == QLatin1String("page")) {
            // A break ahead of everything the paragraph shows opens it on a new page.
            if (current->text.isEmpty() && current->pictures == 0) current->page_break_before = true;
            ++current->page_breaks;
        } else if (name == QLatin1String("w:bidi")) {
            current->right_to_left = true;
        } else if (name == QLatin1String("wp:docPr")) {
            current->descriptions << attribute("descr");
        } else if (name == QLatin1String("w:t")) {
            // Reads on to the closing tag, so the loop resumes after the element; a child element
            // inside it is a parse error and ends the pass.
            current->text += xml.readElementText();
        } else if (name == QLatin1String("w:tab")) {
            current->text += u'\t';
        } else if (name == QLatin1String("w:drawing")) {
            ++current->pictures;
        } else if (name == QLatin1String("wp:extent")) {
            current->extents << attribute("cx") + QStringLiteral(" x ") + attribute("cy");
        } else if (name == QLatin1String("a:blip")) {
            current->embeds << attribute("r:embed");
        }
    }
    // A parse error also ends the loop, so the paragraphs read up to that point are kept and only
    // this flag tells.
    body.well_formed = !xml.hasError();
    return body;
}

// Without that part the parser gets no bytes, which it reports as an error: the body comes back
// empty and not well formed.
document_body read_body(const QMap<QString, package_entry>& package) {
    return read_body(package.value(QStringLiteral("word/document.xml")).data);
}

// Keeps a check that could not be made (not_run) apart from a package that was refused (failed);
// the report says why.
docx_check check_docx(const QString& path) {
    const QString tool = QStringLiteral(LABERINTOS_DOCX_CHECKER);
    if (!QFileInfo(tool).isExecutable()) {
        return {docx_check::outcome::not_run,
                QStringLiteral("the document checker %1 is not there (configure with -DLABERINTOS_DOCX_CHECKER=PATH): "
                               "the package was not checked")
                    .arg(tool)};
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        return {docx_check::outcome::not_run,
                QStringLiteral("xmllint (libxml2-utils) is not installed: the package was not checked")};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {path});
    // False both when the tool never started and when 120 s ran out; the report then adds the
    // process error. Only a normal exit with code 0 passes.
    const bool finished = process.waitForFinished(120000);
    const bool passed = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QString report = QString::fromUtf8(process.readAll());
    if (!finished) report += QStringLiteral("\n%1 did not finish: %2").arg(tool, process.errorString());
    return {passed ? docx_check::outcome::passed : docx_check::outcome::failed, report};
}

bool docx_checker_required() { return LABERINTOS_REQUIRE_DOCX_CHECKER; }

}  // namespace testing
