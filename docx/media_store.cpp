#include "docx/media_store.h"

#include <algorithm>

namespace docx {

namespace {

// A hash of the picture's size and last bytes only: a PNG ends with the checksum of its pixel
// data, so different pictures differ there as a rule, and a large picture costs no more to
// hash than a small one. Equal hashes are only candidates; the bytes decide.
size_t tail_hash(const QByteArray& png) {
    constexpr qsizetype tail = 64;
    return qHash(QByteArrayView(png).last(std::min(tail, png.size())), static_cast<size_t>(png.size()));
}

}  // namespace

media_store::placement media_store::place(const QByteArray& png) {
    const size_t hash = tail_hash(png);
    const auto found = latest_by_hash_.constFind(hash);
    const int latest = found == latest_by_hash_.cend() ? 0 : found.value();
    for (int candidate = latest; candidate != 0; candidate = next_with_same_hash_[static_cast<std::size_t>(candidate - 1)]) {
        const QByteArray& kept = kept_[static_cast<std::size_t>(candidate - 1)];
        if (!kept.isNull() && kept == png) return {candidate, false};
    }
    const int number = stored_count() + 1;
    next_with_same_hash_.push_back(latest);
    const bool keep = kept_bytes_ + png.size() <= budget_;
    kept_.push_back(keep ? png : QByteArray());
    if (keep) kept_bytes_ += png.size();
    latest_by_hash_.insert(hash, number);
    return {number, true};
}

}  // namespace docx
