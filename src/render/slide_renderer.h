#pragma once

// Fits and paints a slide into an image of a given size. Everything it draws
// comes from the slide itself (texts, colours, fonts, sizes, background), so
// the slide and the size are the whole key of the frame it keeps.

#include "background_cache.h"
#include "frame_cache.h"
#include "slide.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>
#include <tuple>

class QPainter;

namespace versalume {

class GlyphCache;

// What fit returns: the font to draw with (none when the band is too small
// or the text empty) and the height the wrapped text needs.
struct FitResult {
    std::optional<QFont> font;
    int height = 0;
};

class SlideRenderer {
public:
    // The glyph cache may be shared by renderers that usually draw the same
    // verse at the same size (the screens and the stream); without one the
    // renderer keeps its own.
    explicit SlideRenderer(std::shared_ptr<GlyphCache> glyphs = nullptr);
    ~SlideRenderer();
    SlideRenderer(const SlideRenderer&) = delete;
    SlideRenderer& operator=(const SlideRenderer&) = delete;

    // The frame of `slide` at `size` (at least 1x1). The same slide at the
    // same size (and the same version of its background picture) gives the
    // kept image back without painting; so does a frame another renderer
    // sharing the frame cache painted.
    QImage render(const Slide& slide, QSize size);
    // Whether the last render gave a frame other than the one before.
    bool painted() const { return painted_; }
    // Forgets the kept frames, this renderer's and the shared ones.
    void invalidate();
    // Shares frames with the renderers of the other outputs; without a
    // cache the renderer keeps its own.
    void set_frames(std::shared_ptr<FrameCache> frames);
    // Background pictures come from this cache, which renderers of several
    // outputs share; without one the renderer keeps its own.
    void set_backgrounds(std::shared_ptr<BackgroundCache> backgrounds);

    // The largest font of `family` (at most max_px) at which `text` wrapped
    // fits `rect`. Pure.
    static FitResult fit(const QRect& rect, const QString& text, const QString& family, bool bold,
                         double max_px);
    // Whether every text of `slide` at `size` fits its band at min_pct of the
    // height (or at the line's own largest size, when that is smaller): the
    // test a passage's pages must pass. One text layout per line.
    static bool readable(const Slide& slide, QSize size, double min_pct);
    // Draws wrapped, centred text as QPainter::drawText does, large text from
    // the glyph cache.
    void draw(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
              const QColor& color);

private:
    // Where the texts go: the lines to draw, the box inside the margins, the
    // text box above the reference band, and each line's band height.
    struct Layout {
        QList<const Line*> lines;
        QRect box;
        QRect text_box;
        int ref_h = 0;
        int gap = 0;
        QList<int> bands;
    };
    static Layout layout(const Slide& slide, const QRect& rect);
    void paint(QPainter& painter, const QRect& rect, const Slide& slide, bool background_filled);
    void paint_background(QPainter& painter, const QRect& rect, const QString& path);

    std::shared_ptr<GlyphCache> glyphs_;
    QImage frame_;
    std::optional<FrameCache::Key> frame_key_;
    std::shared_ptr<FrameCache> frames_;
    bool painted_ = false;
    std::shared_ptr<BackgroundCache> backgrounds_;
};

} // namespace versalume
