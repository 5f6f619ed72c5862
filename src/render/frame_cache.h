#pragma once

// Frames painted by one renderer and found by the others: two projectors of
// one size showing one slide paint it once, and hold the very same image, so
// a fade between two such images is blended once for both. Used on one
// thread only.

#include "slide.h"

#include <QImage>
#include <QList>

#include <optional>
#include <tuple>

namespace versalume {

class FrameCache {
public:
    // The slide, the size and the version of the background picture (bytes
    // and modification time of its file; -1 without one).
    using Key = std::tuple<Slide::Key, int, int, qint64, qint64>;

    // The frame kept under key, if some renderer painted it since the last
    // clear().
    std::optional<QImage> find(const Key& key) const;
    // Keeps a freshly painted frame. Frames that no renderer holds any more
    // are let go here, so the cache costs no memory of its own beyond the
    // frames on show.
    void keep(const Key& key, const QImage& image);
    // Forgets every frame: the next render of each paints afresh.
    void clear() { entries_.clear(); }
    int size() const { return int(entries_.size()); }

private:
    struct Entry {
        Key key;
        QImage image;
    };
    QList<Entry> entries_;                      // newest first
};

} // namespace versalume
