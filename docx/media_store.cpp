#include "docx/media_store.h"

namespace docx {

media_store::placement media_store::place(const QByteArray& png) {
    const size_t hash = qHash(QByteArrayView(png));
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
