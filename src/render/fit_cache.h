#pragma once

// Whether a slide reads at a size, remembered: a long passage is paged by
// trying many pages, and outputs of one size and style (two projectors) try
// the very same ones; so does the passage projected again. Used on one
// thread only.

#include "slide.h"

#include <QSize>

#include <map>
#include <tuple>

namespace versalume {

class FitCache {
public:
    // SlideRenderer::readable(slide, size, min_pct), asked once per slide,
    // size and minimum.
    bool readable(const Slide& slide, QSize size, double min_pct);
    int size() const { return int(known_.size()); }

private:
    using Key = std::tuple<Slide::Key, int, int, double>;
    std::map<Key, bool> known_;
};

} // namespace versalume
