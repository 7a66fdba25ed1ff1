// Which pictures of a document are already stored, so that identical pictures are stored once.
//
// A picture is found by a hash of its size and last bytes, and only on a matching hash are
// all its bytes compared. To compare, the store keeps the bytes of the pictures it has stored (shared with
// the caller's, not copied) up to a budget; a picture that matches one whose bytes it no longer
// keeps is stored anew, which costs room but is never wrong. Memory beyond that budget grows by
// a few bytes a picture. Nothing here fails but for std::bad_alloc.
#pragma once

#include <QByteArray>
#include <QHash>

#include <vector>

namespace docx {

class media_store {
public:
    // A store that keeps up to `kept_bytes_budget` bytes of pictures for comparing. The default
    // holds every picture a small maze can have (a 7 x 7 maze has at most 192), and little of
    // a long worksheet of large mazes, whose pictures all differ.
    explicit media_store(qsizetype kept_bytes_budget = 1024 * 1024) : budget_(kept_bytes_budget) {}

    // The media number (from 1) of the picture with exactly the bytes `png`, when one is stored;
    // otherwise records `png` under the next number and returns it with `is_new` set.
    struct placement {
        int media_number = 0;
        bool is_new = false;
    };
    placement place(const QByteArray& png);

    int stored_count() const { return static_cast<int>(next_with_same_hash_.size()); }

private:
    qsizetype budget_;
    qsizetype kept_bytes_ = 0;
    QHash<size_t, int> latest_by_hash_;     // a hash, and the last stored picture with it
    std::vector<int> next_with_same_hash_;  // by media number - 1: an earlier one with its hash, or 0
    std::vector<QByteArray> kept_;          // by media number - 1: its bytes, or none past the budget
};

}  // namespace docx
