#include "frame_cache.h"

namespace versalume {

namespace {

// Outputs of a few sizes (screens, the stream, the previews), each with the
// frame it shows and the one it fades from.
const int CAPACITY = 8;

} // namespace

std::optional<QImage> FrameCache::find(const Key& key) const
{
    for (const Entry& e : entries_) {
        if (e.key == key)
            return e.image;
    }
    return std::nullopt;
}

void FrameCache::keep(const Key& key, const QImage& image)
{
    // An entry that is the only holder of its image shows nowhere.
    entries_.removeIf([&](const Entry& e) { return e.key == key || e.image.isDetached(); });
    entries_.prepend({key, image});
    while (entries_.size() > CAPACITY)
        entries_.removeLast();
}

} // namespace versalume
