// How a package stores its pictures: pictures of the same bytes share one media file, found by a
// hash but decided by the bytes; a repeat of one kept past the store's budget is stored anew.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include "docx/document.h"
#include "docx/media_store.h"
#include "support/docx_fixtures.h"

using testing::attribute_values;
using testing::one_pixel_png;
using testing::sample;
using testing::written;

class media_store_test : public QObject {
    Q_OBJECT

private slots:
    void identical_pictures_are_stored_once_data();
    void identical_pictures_are_stored_once();
    void the_store_compares_only_what_it_keeps();
    void pictures_alike_at_the_end_are_told_apart_by_their_bytes();
};

void media_store_test::identical_pictures_are_stored_once_data() {
    QTest::addColumn<QList<int>>("shades");  // each picture's, in order
    QTest::addColumn<int>("stored");
    QTest::newRow("all different") << QList<int>{0, 1, 2} << 3;
    QTest::newRow("all the same") << QList<int>{5, 5, 5, 5} << 1;
    QTest::newRow("two taking turns") << QList<int>{1, 2, 1, 2, 1} << 2;
    QTest::newRow("the first again, last") << QList<int>{0, 1, 2, 0} << 3;
}

void media_store_test::identical_pictures_are_stored_once() {
    QFETCH(QList<int>, shades);
    QFETCH(int, stored);
    docx::document_content content = sample(static_cast<int>(shades.size()));
    content.picture_png = [&shades](int index) { return one_pixel_png(shades[index]); };
    const auto package = written(content);
    QCOMPARE(package.keys().filter(QStringLiteral("word/media/")).size(), stored);

    // Every picture's relationship leads to a file of its own bytes.
    const QByteArray relationships = package.value("word/_rels/document.xml.rels").data;
    const QStringList ids = attribute_values(relationships, QStringLiteral("Relationship"), QStringLiteral("Id"));
    const QStringList targets = attribute_values(relationships, QStringLiteral("Relationship"), QStringLiteral("Target"));
    const QStringList embeds = attribute_values(package.value("word/document.xml").data, QStringLiteral("a:blip"), QStringLiteral("r:embed"));
    QCOMPARE(embeds.size(), shades.size());
    for (qsizetype i = 0; i < shades.size(); ++i) {
        const QString target = targets.value(ids.indexOf(embeds[i]));
        QCOMPARE(package.value(QStringLiteral("word/") + target).data, one_pixel_png(shades[i]));
    }
}

void media_store_test::the_store_compares_only_what_it_keeps() {
    // Past its budget the store keeps no bytes to compare with: a repeat of a picture it did
    // not keep is stored again rather than taken on its hash alone.
    const QByteArray a = one_pixel_png(1);
    const QByteArray b = one_pixel_png(2);
    docx::media_store store(a.size());
    const auto placed = [&store](const QByteArray& png) {
        const docx::media_store::placement p = store.place(png);
        return QStringLiteral("%1%2").arg(p.media_number).arg(p.is_new ? "+" : "");
    };
    QCOMPARE(placed(a), QStringLiteral("1+"));
    QCOMPARE(placed(b), QStringLiteral("2+"));  // beyond the budget: not kept
    QCOMPARE(placed(a), QStringLiteral("1"));
    QCOMPARE(placed(b), QStringLiteral("3+"));
    QCOMPARE(placed(QByteArray(a)), QStringLiteral("1"));  // equal bytes, not the same array
    QCOMPARE(store.stored_count(), 3);
}

void media_store_test::pictures_alike_at_the_end_are_told_apart_by_their_bytes() {
    // The same size and the same last bytes give the same hash: only the bytes may decide.
    QByteArray a(4096, 'x'), b(4096, 'x');
    a[0] = 'a';
    b[0] = 'b';
    docx::media_store store;
    const docx::media_store::placement first = store.place(a), second = store.place(b);
    QVERIFY(first.is_new && second.is_new);
    QVERIFY(first.media_number != second.media_number);
    QCOMPARE(store.place(QByteArray(b)).media_number, second.media_number);
    QCOMPARE(store.place(QByteArray(a)).media_number, first.media_number);
    QCOMPARE(store.stored_count(), 2);
}

QTEST_GUILESS_MAIN(media_store_test)
#include "media_store_test.moc"
