// The document writer on its own, with a 1 x 1 picture as its only fixture: the parts of the
// package and how they refer to one another, the order of paragraph properties, picture
// extents, a device that refuses data, and the writer's own long steps.
#include <QBuffer>
#include <QTest>
#include <QXmlStreamReader>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "support/docx_fixtures.h"
#include "support/package_reader.h"

using testing::attribute_values;
using testing::one_pixel_png;
using testing::sample;
using testing::written;

namespace {

// The names of every paragraph property (or, with "w:rPr", run property) of a document part, in order.
QStringList property_names(const QByteArray& xml, QLatin1String properties = QLatin1String("w:pPr")) {
    QStringList names;
    QXmlStreamReader reader(xml);
    bool in_properties = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.qualifiedName() == properties) {
            in_properties = true;
        } else if (reader.isStartElement() && in_properties) {
            names << reader.qualifiedName().toString();
        } else if (reader.isEndElement() && reader.qualifiedName() == properties) {
            in_properties = false;
        }
    }
    return names;
}

// A device that takes `limit` bytes and refuses the rest, as a full disk would.
class refusing_device : public QBuffer {
public:
    explicit refusing_device(qint64 limit) : limit_(limit) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (pos() + length > limit_) {
            setErrorString(QStringLiteral("fallo provocado"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 limit_;
};

}  // namespace

class docx_test : public QObject {
    Q_OBJECT

private slots:
    void package_has_every_part_once();
    void names_tie_up_data();
    void names_tie_up();
    void pictures_are_described();
    void right_to_left_paragraphs_data();
    void right_to_left_paragraphs();
    void paragraph_properties_in_schema_order();
    void page_breaks_open_their_paragraph_data();
    void page_breaks_open_their_paragraph();
    void picture_height_keeps_proportions_data();
    void picture_height_keeps_proportions();
    void refused_write_is_a_save_error_data();
    void refused_write_is_a_save_error();
    void the_writer_reports_while_it_works_alone();
    void a_given_up_package_is_not_finished();
};

void docx_test::package_has_every_part_once() {
    const auto package = written(sample(2));
    QCOMPARE(package.keys(), (QStringList{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                                          "word/_rels/document.xml.rels", "word/document.xml", "word/media/image1.png",
                                          "word/media/image2.png", "word/settings.xml", "word/styles.xml"}));
    for (auto it = package.cbegin(); it != package.cend(); ++it) {
        // PNG data is stored as it is; every XML part is deflated.
        QCOMPARE(it->method, it.key().endsWith(QLatin1String(".png")) ? 0 : 8);
    }
    QCOMPARE(package.value("word/media/image2.png").data, one_pixel_png(1));
    // Every part but the relationships and the PNGs has its own content type.
    const QStringList overridden =
        attribute_values(package.value("[Content_Types].xml").data, QStringLiteral("Override"), QStringLiteral("PartName"));
    QCOMPARE(overridden, (QStringList{"/word/document.xml", "/word/styles.xml", "/word/settings.xml", "/docProps/core.xml",
                                      "/docProps/app.xml"}));
    const QStringList targets =
        attribute_values(package.value("_rels/.rels").data, QStringLiteral("Relationship"), QStringLiteral("Target"));
    for (const QString& target : targets) QVERIFY2(package.contains(target), qPrintable(target));
}

void docx_test::names_tie_up_data() {
    QTest::addColumn<int>("pictures");
    QTest::newRow("no picture") << 0;
    QTest::newRow("one picture") << 1;
    QTest::newRow("eleven pictures") << 11;
}

void docx_test::names_tie_up() {
    QFETCH(int, pictures);
    const auto package = written(sample(pictures));
    const QByteArray body = package.value("word/document.xml").data;
    const QByteArray relationships = package.value("word/_rels/document.xml.rels").data;
    const QStringList ids = attribute_values(relationships, QStringLiteral("Relationship"), QStringLiteral("Id"));
    const QStringList targets = attribute_values(relationships, QStringLiteral("Relationship"), QStringLiteral("Target"));

    // Every picture of the body names a relationship, and every relationship a part.
    const QStringList embeds = attribute_values(body, QStringLiteral("a:blip"), QStringLiteral("r:embed"));
    QCOMPARE(embeds.size(), pictures);
    for (const QString& embed : embeds) QVERIFY2(ids.contains(embed), qPrintable(embed));
    for (const QString& target : targets) {
        QVERIFY2(package.contains(QStringLiteral("word/") + target), qPrintable(target));
    }
    QCOMPARE(package.keys().filter(QStringLiteral("word/media/")).size(), pictures);
    QCOMPARE(targets.filter(QStringLiteral("media/")).size(), pictures);
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());

    // Drawing ids are unique and positive, and a drawing and its picture share id and name.
    const QStringList drawing_ids = attribute_values(body, QStringLiteral("wp:docPr"), QStringLiteral("id"));
    QCOMPARE(QSet<QString>(drawing_ids.cbegin(), drawing_ids.cend()).size(), pictures);
    for (const QString& id : drawing_ids) QVERIFY(id.toInt() > 0);
    QCOMPARE(attribute_values(body, QStringLiteral("pic:cNvPr"), QStringLiteral("id")), drawing_ids);
    QCOMPARE(attribute_values(body, QStringLiteral("pic:cNvPr"), QStringLiteral("name")),
             attribute_values(body, QStringLiteral("wp:docPr"), QStringLiteral("name")));
}

void docx_test::pictures_are_described() {
    // What screen readers and converters say for a picture; markup in it is only text, and a
    // tab stays a tab (a bare one in an attribute would be read as a space).
    const QByteArray body = written(sample(2)).value("word/document.xml").data;
    const QString description = QStringLiteral("Imagen & <prueba>\t\"1\"");
    QCOMPARE(attribute_values(body, QStringLiteral("wp:docPr"), QStringLiteral("descr")), (QStringList{description, description}));
    QCOMPARE(attribute_values(body, QStringLiteral("pic:cNvPr"), QStringLiteral("descr")), (QStringList{description, description}));
}

void docx_test::right_to_left_paragraphs_data() {
    QTest::addColumn<bool>("right_to_left");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("run_properties");
    QTest::newRow("left to right") << false << QStringList{"w:jc"} << QStringList{};
    // The paragraph's direction for office suites, its run's for converters that ignore it.
    QTest::newRow("right to left") << true << QStringList{"w:bidi", "w:jc"} << QStringList{"w:rtl"};
}

void docx_test::right_to_left_paragraphs() {
    QFETCH(bool, right_to_left);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, run_properties);
    docx::document_content content = sample(0);
    content.write_body = [right_to_left](docx::body_writer& body) {
        body.heading(QStringLiteral("!מבוך"), {.align = docx::alignment::center, .right_to_left = right_to_left});
        body.paragraph(QStringLiteral("!מבוך\tב"), {.page_break_before = true, .right_to_left = right_to_left});
    };
    const QByteArray xml = written(content).value("word/document.xml").data;
    QCOMPARE(property_names(xml), QStringList{"w:pStyle"} + properties + properties.mid(0, properties.size() - 1));
    // One run a paragraph, its properties first; the text itself is unchanged, with nothing invisible added.
    QCOMPARE(property_names(xml, QLatin1String("w:rPr")), run_properties + run_properties);
    QVERIFY(xml.contains(right_to_left ? "<w:r><w:rPr><w:rtl/></w:rPr><w:br w:type=\"page\"/>" : "<w:r><w:br w:type=\"page\"/>"));
    const testing::document_body body = testing::read_body(xml);
    QCOMPARE(body.paragraphs[0].text, QStringLiteral("!מבוך"));
    QCOMPARE(body.paragraphs[1].text, QStringLiteral("!מבוך\tב"));
}

void docx_test::paragraph_properties_in_schema_order() {
    docx::document_content content = sample(0);
    content.write_body = [](docx::body_writer& body) {
        body.heading(QStringLiteral("T"),
                     {.align = docx::alignment::center, .page_break_before = true, .keep_with_next = true});
        body.paragraph(QStringLiteral("sin formato"), {});
    };
    const QByteArray xml = written(content).value("word/document.xml").data;
    // Only the first paragraph has properties, in the order of the schema.
    QCOMPARE(property_names(xml), (QStringList{"w:pStyle", "w:keepNext", "w:jc"}));
}

void docx_test::page_breaks_open_their_paragraph_data() {
    QTest::addColumn<bool>("picture");
    QTest::newRow("a text paragraph") << false;
    QTest::newRow("a picture paragraph") << true;
}

void docx_test::page_breaks_open_their_paragraph() {
    // The break is the first child of the paragraph's one run, which also carries what it shows:
    // some readers ignore w:pageBreakBefore, and a run of nothing but a break can spill into a
    // page of its own.
    QFETCH(bool, picture);
    docx::document_content content = sample(0);
    content.write_body = [picture](docx::body_writer& body) {
        body.paragraph(QStringLiteral("antes"), {});
        if (picture) {
            body.picture_paragraph({1, 1}, docx::emu_per_inch, {.page_break_before = true}, QString());
        } else {
            body.paragraph(QStringLiteral("después"), {.page_break_before = true});
        }
    };
    const QByteArray xml = written(content).value("word/document.xml").data;
    QVERIFY(!xml.contains("pageBreakBefore"));
    QVERIFY2(xml.contains(picture ? "<w:p><w:r><w:br w:type=\"page\"/><w:drawing>"
                                  : "<w:p><w:r><w:br w:type=\"page\"/><w:t xml:space=\"preserve\">después</w:t></w:r></w:p>"),
             xml.constData());
    const testing::document_body body = testing::read_body(xml);
    QCOMPARE(body.paragraphs.size(), std::size_t{2});
    QVERIFY(!body.paragraphs[0].page_break_before);
    QVERIFY(body.paragraphs[1].page_break_before);
    QCOMPARE(body.paragraphs[1].page_breaks, 1);
}

void docx_test::picture_height_keeps_proportions_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("extent");
    QTest::newRow("square") << QSize(1, 1) << "5486400 x 5486400";
    QTest::newRow("twice as wide as high") << QSize(1200, 600) << "5486400 x 2743200";
    QTest::newRow("three times as high, rounded") << QSize(7, 21) << "5486400 x 16459200";
    QTest::newRow("no width") << QSize(0, 5) << "5486400 x 0";
}

void docx_test::picture_height_keeps_proportions() {
    QFETCH(QSize, pixels);
    QFETCH(QString, extent);
    const QByteArray xml = written(sample(1, {pixels.width(), pixels.height()})).value("word/document.xml").data;
    const testing::document_body body = testing::read_body(xml);
    QCOMPARE(body.paragraphs.back().extents, QStringList{extent});
    QCOMPARE(attribute_values(xml, QStringLiteral("a:ext"), QStringLiteral("cy")),
             QStringList{extent.section(QStringLiteral(" x "), 1)});
}

void docx_test::refused_write_is_a_save_error_data() {
    QBuffer whole;
    whole.open(QIODevice::ReadWrite);
    docx::write_package(whole, QStringLiteral("prueba.docx"), sample(3));
    const qint64 size = whole.size();
    QTest::addColumn<qint64>("limit");
    QTest::newRow("the first byte") << qint64{0};
    QTest::newRow("halfway") << size / 2;
    QTest::newRow("the last byte") << size - 1;
}

void docx_test::refused_write_is_a_save_error() {
    QFETCH(qint64, limit);
    refusing_device device(limit);
    try {
        docx::write_package(device, QStringLiteral("prueba.docx"), sample(3));
        QFAIL("the refused write went unnoticed");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("no se pudo escribir 'prueba.docx': fallo provocado"));
    }
}

void docx_test::the_writer_reports_while_it_works_alone() {
    // A long document's relationships take long to write: the caller hears of them on the way,
    // and of the end of the package.
    docx::document_content content = sample(3000);
    QList<docx::save_phase> heard;
    content.working = [&heard](docx::save_phase phase) { heard << phase; };
    written(content);
    QVERIFY(heard.count(docx::save_phase::relationships) >= 3);
    QCOMPARE(heard.count(docx::save_phase::completing), 1);
    QCOMPARE(heard.back(), docx::save_phase::completing);
}

void docx_test::a_given_up_package_is_not_finished() {
    // Nothing more is written once a callback gives up: a long package's zip directory would
    // otherwise be written out for nothing while the user waits.
    docx::document_content content = sample(50);
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    qint64 size_when_given_up = -1;
    content.picture_png = [&](int index) {
        if (index == 20) {
            size_when_given_up = device.size();
            throw std::runtime_error("cancelado");
        }
        return one_pixel_png();
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, docx::write_package(device, QStringLiteral("prueba.docx"), content));
    QVERIFY(size_when_given_up > 0);
    QCOMPARE(device.size(), size_when_given_up);
}

QTEST_GUILESS_MAIN(docx_test)
#include "docx_test.moc"
