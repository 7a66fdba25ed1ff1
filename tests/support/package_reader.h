// Reads a saved .docx package back for tests: its entries, and the paragraphs of its body.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace testing {

struct package_entry {
    QByteArray data;
    int method = -1;  // 0 stored, 8 deflated
};

// Every entry of the zip at `path` by name; std::nullopt when it is not a readable zip.
std::optional<QMap<QString, package_entry>> read_package(const QString& path);
// The same for a package held in memory.
std::optional<QMap<QString, package_entry>> read_package_bytes(const QByteArray& bytes);

struct body_paragraph {
    QString style;     // w:pStyle, empty for Normal
    QString text;      // w:t text, a w:tab as "\t"
    QString justification;
    bool page_break_before = false;  // w:pageBreakBefore, or a page break ahead of its text
    int page_breaks = 0;             // w:br of type page
    bool right_to_left = false;  // w:bidi
    int pictures = 0;
    QStringList descriptions;  // descr of each wp:docPr
    QStringList extents;  // "cx x cy" of each wp:extent
    QStringList embeds;   // r:embed of each a:blip
};

struct document_body {
    std::vector<body_paragraph> paragraphs;
    QStringList margins;  // "top right bottom left" of each w:pgMar
    bool well_formed = false;
};

// The paragraphs of a document part, in order.
document_body read_body(const QByteArray& document_xml);
// The paragraphs of a package's document part.
document_body read_body(const QMap<QString, package_entry>& package);

// What the document checker said of a package.
struct docx_check {
    enum class outcome { passed, failed, not_run };
    outcome result = outcome::not_run;
    QString report;  // the checker's output; when it did not run, why not
};

// Runs the document checker (LABERINTOS_DOCX_CHECKER at configure time) on `path`; not_run,
// with the reason, when the checker or the xmllint it needs is missing here.
docx_check check_docx(const QString& path);

// Whether this build treats a checker that cannot run as a failure rather than a skip
// (LABERINTOS_REQUIRE_DOCX_CHECKER, on by default where CI=true).
bool docx_checker_required();

}  // namespace testing
