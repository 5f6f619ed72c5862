#include "fit_cache.h"

#include "slide_renderer.h"

namespace versalume {

namespace {

// Some hundred passages' worth of pages; past that it starts afresh, so a
// long service costs no more memory than its first hour.
const size_t CAPACITY = 4096;

} // namespace

bool FitCache::readable(const Slide& slide, QSize size, double min_pct)
{
    Key key{slide.key(), size.width(), size.height(), min_pct};
    const auto found = known_.find(key);
    if (found != known_.end())
        return found->second;
    if (known_.size() >= CAPACITY)
        known_.clear();
    const bool fits = SlideRenderer::readable(slide, size, min_pct);
    known_.emplace(std::move(key), fits);
    return fits;
}

} // namespace versalume
