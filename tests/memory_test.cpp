// The memory check before a request makes its mazes: what the mazes need against what is
// free, what is free under an address-space limit, and the probe of the real process.
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "app/request_handler.h"
#include "app/system_memory.h"

// Checks the arithmetic of app::memory_shortfall and app::memory_left with tables of rows, and
// app::available_memory_bytes against the running process. QTest calls each _data slot first, then
// runs the slot of the same name once per row. The columns are signed, so -1 can stand for an
// absent value, which the test bodies turn into an empty optional. The probe has no table: it
// lowers the process's own address-space limit for one call and then puts it back.
class memory_test : public QObject {
    Q_OBJECT

private slots:
    void memory_shortfall_data();
    void memory_shortfall();
    void memory_left_data();
    void memory_left();
    void memory_probe_counts_what_is_in_use();
};

void memory_test::memory_shortfall_data() {
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("available");  // -1: unknown
    QTest::addColumn<QString>("reason");    // empty: the mazes fit
    QTest::addColumn<QString>("typed");     // the count as typed when it is past 64 bits, else empty
    // The cost of one page comes from the code under test, so the rows sit exactly on the
    // boundary. The MB figures in the expected texts are fixed, though: a change in the cost per
    // page may require new ones.
    const std::uint64_t one = app::maze_memory_needed({QStringLiteral("t"), 1, 51, 51});
    const auto per_page = static_cast<qint64>(one);
    QTest::newRow("unknown memory lets it through") << qint64{1000000} << 51 << qint64{-1} << "" << "";
    QTest::newRow("exactly enough") << qint64{1000} << 51 << 1000 * per_page << "" << "";
    // The comparison is in bytes but the message shows whole megabytes, so a shortage of one byte
    // reads as 4 MB needed and 4 MB free.
    QTest::newRow("one byte short")
        << qint64{10000} << 51 << 10000 * per_page - 1
        << QStringLiteral("no hay memoria suficiente para 10000 páginas de 51x51 celdas (harían falta 4 MB y hay 4 MB libres)") << "";
    QTest::newRow("even sizes count as the odd ones they become")
        << qint64{1} << 50 << per_page - 1
        << QStringLiteral("no hay memoria suficiente para 1 páginas de 51x51 celdas (harían falta 0 MB y hay 0 MB libres)") << "";
    // Such a count times the bytes per page does not fit in 64 bits. The expected figure is 2^64 -
    // 1 bytes cut to whole megabytes, so the total must stop at the maximum: a wrapped product
    // could look small enough to fit.
    QTest::newRow("the largest 64-bit count: what it would take")
        << std::numeric_limits<qint64>::max() << 51 << qint64{1024 * 1024}
        << QStringLiteral("no hay memoria suficiente para 9223372036854775807 páginas de 51x51 celdas "
                          "(harían falta 17592186044415 MB y hay 1 MB libres)") << "";
    QTest::newRow("past 64 bits: never enough, even when what is free is unknown")
        << std::numeric_limits<qint64>::max() << 21 << qint64{-1}
        << QStringLiteral("no hay memoria suficiente para 100000000000000000000000 páginas de 21x21 celdas: "
                          "son más de las que se pueden hacer")
        << "100000000000000000000000";
}

void memory_test::memory_shortfall() {
    QFETCH(qint64, pages);
    QFETCH(int, size);
    QFETCH(qint64, available);
    QFETCH(QString, reason);
    QFETCH(QString, typed);
    const std::optional<std::uint64_t> free =
        available < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(available));
    app::generation_request request{QStringLiteral("t"), pages, size, size};
    if (!typed.isEmpty()) request.pages_beyond_range = typed;
    const auto shortfall = app::memory_shortfall(request, free);
    // No shortfall becomes an empty string, which equals the empty reason of the rows that fit.
    QCOMPARE(shortfall.value_or(QString()), reason);
}

void memory_test::memory_left_data() {
    QTest::addColumn<qint64>("available");  // -1: unknown
    QTest::addColumn<qint64>("limit");      // -1: none
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("left");       // -1: unknown
    constexpr qint64 mb = 1024 * 1024;
    QTest::newRow("nothing known") << qint64{-1} << qint64{-1} << 240 * mb << qint64{-1};
    QTest::newRow("no limit: what the system has") << 8000 * mb << qint64{-1} << 240 * mb << 8000 * mb;
    // 1000 MB of limit less 240 MB in use leaves 760 MB, and the smaller of that and the system's
    // 8000 MB counts.
    QTest::newRow("a limit counts what is in use") << 8000 * mb << 1000 * mb << 240 * mb << 760 * mb;
    QTest::newRow("a limit alone") << qint64{-1} << 1000 * mb << 240 * mb << 760 * mb;
    QTest::newRow("the system has less than the limit leaves") << 500 * mb << 1000 * mb << 240 * mb << 500 * mb;
    // 200 - 240 would wrap round to a huge unsigned number, so the result has to stop at zero.
    QTest::newRow("already past the limit") << 8000 * mb << 200 * mb << 240 * mb << qint64{0};
}

void memory_test::memory_left() {
    QFETCH(qint64, available);
    QFETCH(qint64, limit);
    QFETCH(qint64, used);
    QFETCH(qint64, left);
    const auto known = [](qint64 value) {
        return value < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(value));
    };
    const auto result = app::memory_left({known(available), known(limit), static_cast<std::uint64_t>(used)});
    QCOMPARE(result ? static_cast<qint64>(*result) : qint64{-1}, left);
}

void memory_test::memory_probe_counts_what_is_in_use() {
    // As under "ulimit -v": a limit 100 MB above what this process already takes leaves about
    // 100 MB, not the whole limit.
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_AS, &before) == 0);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // The first field of statm is the total virtual size in pages, the quantity that RLIMIT_AS
    // limits.
    statm >> pages;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    constexpr std::uint64_t headroom = 100 * 1024 * 1024;
    rlimit tight = before;
    tight.rlim_cur = used + headroom;
    // A soft limit above the hard one would make setrlimit fail.
    if (before.rlim_max != RLIM_INFINITY && tight.rlim_cur > before.rlim_max) QSKIP("the hard limit is below the test's");
    QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
    const std::optional<std::uint64_t> left = app::available_memory_bytes();
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // process under the tight limit.
    setrlimit(RLIMIT_AS, &before);
    QVERIFY(left);
    // Ignoring what is in use would give used + headroom, over the upper bound. The lower bound
    // leaves room for memory taken since statm was read.
    QVERIFY2(*left <= headroom && *left > headroom / 2, qPrintable(QString::number(*left)));
}

QTEST_APPLESS_MAIN(memory_test)
#include "memory_test.moc"
