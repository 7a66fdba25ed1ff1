// The icon's small drawings as a panel shows them: their outline must stand out from a dark
// panel, as the large drawing's white tile and grey rim do.
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(QColor colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(QColor a, QColor b) {
    const double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

}  // namespace

class icon_test : public QObject {
    Q_OBJECT

private slots:
    void outline_stands_out_from_a_dark_panel_data();
    void outline_stands_out_from_a_dark_panel();
};

void icon_test::outline_stands_out_from_a_dark_panel_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48}) QTest::addRow("%d px", size) << size;
}

void icon_test::outline_stands_out_from_a_dark_panel() {
    QFETCH(int, size);
    const QImage icon(QStringLiteral(LABERINTOS_SOURCE_DIR "/data/icons/%1.png").arg(size));
    QCOMPARE(icon.size(), QSize(size, size));
    const QColor panel(0x20, 0x20, 0x20);
    const auto opaque = [&icon](int x, int y) { return icon.rect().contains(x, y) && icon.pixelColor(x, y).alpha() >= 128; };
    // The outline: each opaque pixel beside the edge or beside a transparent one. WCAG asks 3:1
    // of the parts of a picture that show its shape.
    int outline = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!opaque(x, y) || (opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1))) continue;
            ++outline;
            const QColor colour = icon.pixelColor(x, y);
            QVERIFY2(contrast(colour, panel) >= 3.0,
                     qPrintable(QStringLiteral("(%1, %2) is %3: %4:1 against the panel")
                                    .arg(x).arg(y).arg(colour.name()).arg(contrast(colour, panel), 0, 'f', 2)));
        }
    }
    QVERIFY(outline >= 4 * (size - 2));  // the whole square's rim at least
}

QTEST_MAIN(icon_test)
#include "icon_test.moc"
