/*
 * Paints a slide's frame: render() checks its own last frame, then the shared FrameCache, and only
 * then fills a new image and calls paint(). paint() draws the background colour and picture, asks
 * layout() for each text line's band, sizes each line with fit(), centres the stack and draws it,
 * then the reference. readable() runs the same layout and a single font test per line, so a
 * passage can be paged without painting. Text larger than Qt's own glyph cache goes through the
 * shared GlyphCache; smaller text goes to QPainter::drawText.
 */
#include "slide_renderer.h"

#include "glyph_cache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace versalume {

namespace {

// fit(), readable() and the drawText path all use these flags, so text is measured exactly as it
// is drawn.
const int TEXT_FLAGS = Qt::AlignCenter | Qt::TextWordWrap;
// Smallest pixel size fit() tries; bands narrower or shorter than this get no font at all.
const int MIN_FIT_PX = 8;

// A colour that does not parse paints as opaque black, never as garbage.
QColor to_color(const QString& name)
{
    QColor c(name);
    return c.isValid() ? c : QColor(Qt::black);
}

// Rounds toward zero, so a negative product such as -1.5 gives -1.
int trunc_int(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Halves rounding down even for negatives: -81 gives -41, where plain integer division would give
// -40; this places an oversized background picture.
int floor_div2(int v)
{
    return static_cast<int>(std::floor(v / 2.0));
}

// Word-wrapped, centred text drawn from the glyph cache, laid out line for
// line as drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text) does:
// lines on whole pixels, each centred by its own advance, the block centred
// without rounding, clipped to the rectangle only when it overflows.
void draw_cached_text(GlyphCache& cache, QPainter& painter, const QRect& rect, const QString& source,
                      const QFont& font, const QColor& color)
{
    // Carriage returns and tabs become spaces, and newlines become line separators, so QTextLayout
    // breaks lines where drawText would.
    QString text = source;
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const qreal leading = QFontMetricsF(font).leading();
    // Starting at minus the leading puts the first line at ceil(0) = 0; every later line starts
    // the leading below the one before.
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0, rect.width()));
        // Each line's top is rounded up to a whole pixel.
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        // Lines past the one that reaches the rectangle's height are not laid out, and so are not
        // drawn.
        if (height >= rect.height())
            break;
    }
    layout.endLayout();

    // Negative when the text is taller than the rectangle, so overflowing text overhangs equally
    // above and below.
    const qreal y_off = (rect.height() - height) / 2;
    const QRectF bounds(rect.x() + (rect.width() - width) / 2, rect.y() + y_off, width, height);
    const bool clip = !QRectF(rect).contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each line is centred by its own advance, while every line shares the block's vertical
        // offset.
        const QPointF origin(rect.x() + (rect.width() - line.horizontalAdvance()) / 2, rect.y() + y_off);
        for (const QGlyphRun& run : line.glyphRuns())
            cache.draw(painter, run, origin, color);
    }
    if (clip)
        painter.restore();
}

// Texts that drawText would lay out in some other way (several length
// variants) are left to it.
bool can_cache(const QString& text, const QFont& font)
{
    return font.pixelSize() > QT_CACHED_PX && !text.contains(QChar(0x9c));
}

} // namespace

// A null glyph cache gives this renderer a cache of its own; frames and background pictures always
// start with caches of their own.
SlideRenderer::SlideRenderer(std::shared_ptr<GlyphCache> glyphs)
    : glyphs_(glyphs ? std::move(glyphs) : std::make_shared<GlyphCache>()),
      frames_(std::make_shared<FrameCache>()), backgrounds_(std::make_shared<BackgroundCache>())
{
}

SlideRenderer::~SlideRenderer() = default;

// Clearing the shared cache affects every renderer that shares it, not only this one.
void SlideRenderer::invalidate()
{
    frame_key_.reset();
    frames_->clear();
}

void SlideRenderer::set_frames(std::shared_ptr<FrameCache> frames)
{
    frames_ = frames ? std::move(frames) : std::make_shared<FrameCache>();
}

// A size of zero or less in either direction is drawn as 1 px in that direction.
QImage SlideRenderer::render(const Slide& slide, QSize size)
{
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    // A background picture replaced on disk makes another frame.
    const auto [bytes, modified] = slide.style.transparent ? std::pair<qint64, qint64>(-1, -1)
                                                           : BackgroundCache::version(slide.style.background_image);
    FrameCache::Key key{slide.key(), width, height, bytes, modified};
    painted_ = false;
    // A repeat of this renderer's last key returns the same image with painted() false.
    if (frame_key_ && *frame_key_ == key)
        return frame_;
    // A frame another renderer painted counts as new for this one, so painted() is true.
    if (std::optional<QImage> shared = frames_->find(key)) {
        frame_ = *shared;
        frame_key_ = std::move(key);
        painted_ = true;
        return frame_;
    }

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate gives a null image: nothing to paint on,
    // and nothing that would reach a screen or the stream.
    if (!image.isNull()) {
        // An opaque background colour covers every pixel first: filling the
        // image with it gives the same pixels as clearing it and painting the
        // colour over, in one pass instead of two.
        const QColor fill = slide.style.transparent ? QColor(Qt::transparent) : to_color(slide.style.background_color);
        // Only a fully opaque colour is used as the fill; otherwise the image starts transparent
        // and paint() fills the colour on top.
        const bool opaque = fill.alpha() == 255;
        image.fill(opaque ? fill : QColor(Qt::transparent));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        paint(painter, image.rect(), slide, opaque);
    }
    frame_ = image;
    // A null image is not shared, but its key is kept, so the same slide at the same size returns
    // it at once without another try.
    if (!image.isNull())
        frames_->keep(key, frame_);
    frame_key_ = std::move(key);
    painted_ = true;
    return frame_;
}

void SlideRenderer::paint(QPainter& painter, const QRect& r, const Slide& slide, bool background_filled)
{
    const int H = r.height();

    // The colour first (unless the image already holds it), then the
    // projector's background image; an empty override paints nothing.
    const SlideStyle& style = slide.style;
    if (!background_filled && !style.transparent)
        painter.fillRect(r, to_color(style.background_color));
    if (!style.transparent)
        paint_background(painter, r, style.background_image);

    const Layout l = layout(slide, r);
    const QList<const Line*>& lines = l.lines;
    if (lines.isEmpty())
        return;
    const int n = int(lines.size());
    const QRect& box = l.box;
    const QRect& text_box = l.text_box;
    const int ref_h = l.ref_h;
    const int gap = l.gap;
    const double ref_pct = style.reference_pct;

    std::vector<FitResult> fits;
    fits.reserve(size_t(n));
    // The gaps count toward the stack's height before any line's height is added.
    int used = gap * (n - 1);
    for (int i = 0; i < n; ++i) {
        const Line* line = lines.at(i);
        // A line's largest size is a share of the output height: 1080 px at max_pct 10 allows up
        // to 108 px.
        fits.push_back(fit(QRect(0, 0, text_box.width(), l.bands.at(i)), line->text, line->font,
                            line->bold, H * line->max_pct / 100.0));
        used += fits.back().height;
    }

    const bool stripes = style.stripes;
    // Stripes reach 1.5% of the height beyond their text: 16 px at 1080.
    const int pad = trunc_int(H * 0.015);
    // A stack taller than the text box starts at its top instead of above it.
    int y = text_box.top() + std::max(0, floor_div2(text_box.height() - used));
    for (int i = 0; i < n; ++i) {
        const Line& line = *lines.at(i);
        const int h = fits[size_t(i)].height;
        const QRect area(text_box.left(), y, text_box.width(), h);
        if (stripes && !line.background.isEmpty()) {
            // A stripe spans the full output width, and its top never goes above the output.
            const int top = std::max(r.top(), area.top() - pad);
            painter.fillRect(QRect(r.left(), top, r.width(), h + 2 * pad),
                             to_color(line.background));
        }
        // A line fit() found no font for draws nothing; its height is 0, so only the gap advances
        // y.
        if (fits[size_t(i)].font) {
            QString color = line.color;
            // A colour set for the line's slot in the style replaces the line's own colour.
            const QString custom = style.slot_colors.value(line.slot);
            if (!custom.isEmpty())
                color = custom;
            draw(painter, area, line.text, *fits[size_t(i)].font, to_color(color));
        }
        y += h + gap;
    }

    if (ref_h > 0 && !slide.reference.isEmpty()) {
        QFont font(style.reference_font);
        // The reference text is never smaller than 10 px.
        font.setPixelSize(std::max(10, trunc_int(H * ref_pct / 100.0)));
        const int bottom_row = box.top() + box.height() - 1;
        painter.setFont(font);
        painter.setPen(to_color(style.reference_color));
        painter.drawText(QRect(box.left(), bottom_row - ref_h, box.width(), ref_h),
                         Qt::AlignHCenter | Qt::AlignVCenter, slide.reference);
    }
}

SlideRenderer::Layout SlideRenderer::layout(const Slide& slide, const QRect& r)
{
    Layout l;
    // Lines with empty text take no band, gap or weight.
    for (const Line& line : slide.lines) {
        if (!line.text.isEmpty())
            l.lines.append(&line);
    }
    if (l.lines.isEmpty())
        return l;
    const int H = r.height();
    const int n = int(l.lines.size());
    const SlideStyle& style = slide.style;
    // The margin is a share of the height, taken from all four sides.
    const int m = trunc_int(H * style.margin_pct / 100.0);
    l.box = r.adjusted(m, m, -m, -m);
    if (style.show_reference && !slide.reference.isEmpty())
        l.ref_h = trunc_int(H * style.reference_pct / 100.0 * 1.8);
    l.text_box = QRect(l.box.left(), l.box.top(), l.box.width(), l.box.height() - l.ref_h);
    l.gap = n > 1 ? trunc_int(H * style.gap_pct / 100.0) : 0;
    double total_weight = 0;
    for (const Line* line : std::as_const(l.lines))
        total_weight += std::max(10.0, line->weight);
    const int available = l.text_box.height() - l.gap * (n - 1);
    for (const Line* line : std::as_const(l.lines))
        l.bands.append(trunc_int(available * std::max(10.0, line->weight) / total_weight));
    return l;
}

bool SlideRenderer::readable(const Slide& slide, QSize size, double min_pct)
{
    // Sizes below 1 are raised to 1, as render() does, so readable() tests the same layout that is
    // painted.
    const QRect r(0, 0, std::max(1, size.width()), std::max(1, size.height()));
    const Layout l = layout(slide, r);
    const int H = r.height();
    for (int i = 0; i < l.lines.size(); ++i) {
        const Line& line = *l.lines.at(i);
        const QRect band(0, 0, l.text_box.width(), l.bands.at(i));
        if (band.height() < MIN_FIT_PX || band.width() < MIN_FIT_PX)
            return false;
        // The size fit() would reach at best caps what can be asked for.
        const int largest = std::max(MIN_FIT_PX + 1, trunc_int(H * line.max_pct / 100.0));
        // The size tested is min_pct of the height rounded up, at least 8 and at most the line's
        // largest: at 1080 px with min_pct 5 it is 54, or 43 when max_pct is 4.
        const int px = std::min(largest, std::max(MIN_FIT_PX, int(std::ceil(H * min_pct / 100.0))));
        QFont font(line.font);
        font.setBold(line.bold);
        font.setPixelSize(px);
        const QRect need = QFontMetrics(font).boundingRect(band, TEXT_FLAGS, line.text);
        if (need.height() > band.height() || need.width() > band.width())
            return false;
    }
    return true;
}

void SlideRenderer::paint_background(QPainter& painter, const QRect& r, const QString& path)
{
    // Read and scaled once per file version and output size: a slide change
    // finds it in the cache, and a replaced file is read again.
    const QImage image = backgrounds_->image(path, r.size());
    if (!image.isNull())
        painter.drawImage(floor_div2(r.width() - image.width()), floor_div2(r.height() - image.height()), image);
}

void SlideRenderer::set_backgrounds(std::shared_ptr<BackgroundCache> backgrounds)
{
    backgrounds_ = backgrounds ? std::move(backgrounds) : std::make_shared<BackgroundCache>();
    // Only this renderer's own last frame is forgotten, so the next render looks again; frames in
    // the shared cache stay.
    frame_key_.reset();
}

FitResult SlideRenderer::fit(const QRect& rect, const QString& text, const QString& family,
                             bool bold, double max_px)
{
    // Any inputs past this check always get a font back.
    if (text.isEmpty() || rect.height() < MIN_FIT_PX || rect.width() < MIN_FIT_PX)
        return {};
    QFont font(family);
    font.setBold(bold);
    const QRect bounds(0, 0, rect.width(), rect.height());
    int lo = MIN_FIT_PX;
    // A binary search for the largest size that fits; the top of the range is at least 9 px, so
    // the search is never empty.
    int hi = std::max(MIN_FIT_PX + 1, trunc_int(max_px));
    int best = MIN_FIT_PX;
    // When even 8 px does not fit, the result is 8 px with the band's full height.
    int best_h = rect.height();
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        font.setPixelSize(mid);
        const QRect need = QFontMetrics(font).boundingRect(bounds, TEXT_FLAGS, text);
        if (need.height() <= rect.height() && need.width() <= rect.width()) {
            best = mid;
            best_h = need.height();
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    font.setPixelSize(best);
    // The height reported is never more than the band's.
    return {font, std::min(best_h, rect.height())};
}

void SlideRenderer::draw(QPainter& painter, const QRect& rect, const QString& text,
                         const QFont& font, const QColor& color)
{
    // The font and pen serve the drawText path; the cached path is given the colour directly.
    painter.setFont(font);
    painter.setPen(color);
    if (can_cache(text, font))
        draw_cached_text(*glyphs_, painter, rect, text, font, color);
    else
        painter.drawText(rect, TEXT_FLAGS, text);
}

} // namespace versalume
