// The field parser on arbitrary bytes taken as UTF-8: it never crashes, and it agrees with a
// plain reading of the grammar (white space, an optional sign, ASCII digits, white space),
// saturating beyond 64 bits.
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "app/generation_request.h"

namespace {

// The grammar read off directly: the value, or std::nullopt for a rejected entry.
std::optional<std::int64_t> reference(const QString& text) {
    const QString entry = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < entry.size() && (entry[i] == u'+' || entry[i] == u'-')) negative = entry[i++] == u'-';
    if (i == entry.size()) return std::nullopt;
    unsigned __int128 magnitude = 0;
    constexpr unsigned __int128 cap = static_cast<unsigned __int128>(1) << 64;
    for (; i < entry.size(); ++i) {
        if (entry[i] < u'0' || entry[i] > u'9') return std::nullopt;
        magnitude = std::min<unsigned __int128>(magnitude * 10 + (entry[i].unicode() - u'0'), cap);
    }
    constexpr auto top = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
    if (negative) return magnitude > top ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude > top ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<std::int64_t> expected = reference(text);
    try {
        const std::int64_t value = app::parse_integer_field(app::field_id::width, text);
        if (!expected || *expected != value) std::abort();
    } catch (const app::value_failure& failure) {
        if (expected) std::abort();
        const QString message = QString::fromStdString(failure.what());
        const bool empty = text.trimmed().isEmpty();
        if (empty != (message == QStringLiteral("Ancho: el campo está vacío."))) std::abort();
        if (!empty && !message.endsWith(QStringLiteral("\" no es un número entero."))) std::abort();
    }
    return 0;
}
