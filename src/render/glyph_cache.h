#pragma once

// Glyph images for text too large for Qt's own glyph cache, kept by the
// renderer that owns (or shares) the cache. Used on one thread only.

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <cmath>
#include <utility>

namespace versalume {

// Large text. Qt keeps rasterised glyphs only up to 64 px; larger text it
// fills as outlines, glyph by glyph, every time: some 150 ms for a long verse
// at 4K. Text above that size is therefore laid out here exactly as
// QPainter::drawText lays it out, and each glyph is filled from the same
// outline once, into an image that is then reused. A glyph's image is made
// for the fraction of a pixel it starts at (a quarter pixel across, the exact
// 1/64 pixel down, which one baseline shares), so the pixels stay those of
// drawText within an eighth of a pixel.
inline constexpr int QT_CACHED_PX = 64;
inline constexpr int X_PHASES = 4;
inline constexpr int Y_PHASES = 64;
// Nearly every verse is fitted at a size of its own, so glyphs are mostly
// reused within one slide and across outputs of one size: a few verses' worth
// is kept, and past that the cache starts afresh, so hours on air cost no
// more memory than the first minutes.
inline constexpr qsizetype MAX_GLYPH_BYTES = qsizetype(16) << 20;

class GlyphCache {
public:
    // Draws the glyphs of `run`, whose positions are relative to `origin`.
    void draw(QPainter& painter, const QGlyphRun& run, const QPointF& origin, const QColor& color)
    {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QRgb rgba = color.rgba();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPointF at = origin + positions.at(i);
            int x = int(std::floor(at.x()));
            int y = int(std::floor(at.y()));
            int phase_x = int(std::lround((at.x() - x) * X_PHASES));
            int phase_y = int(std::lround((at.y() - y) * Y_PHASES));
            // A fraction that rounds up to a whole pixel is the next pixel.
            if (phase_x == X_PHASES) {
                ++x;
                phase_x = 0;
            }
            if (phase_y == Y_PHASES) {
                ++y;
                phase_y = 0;
            }
            const Sprite& sprite = find(Key{font, glyphs.at(i), phase_x, phase_y, rgba}, color);
            if (!sprite.image.isNull())
                painter.drawImage(QPoint(x, y) + sprite.offset, sprite.image);
        }
    }

private:
    struct Key {
        QRawFont font;
        quint32 glyph;
        int phase_x;
        int phase_y;
        QRgb color;
        bool operator==(const Key& o) const
        {
            return glyph == o.glyph && phase_x == o.phase_x && phase_y == o.phase_y && color == o.color
                && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed) noexcept
        {
            return qHashMulti(seed, k.font, k.glyph, k.phase_x, k.phase_y, k.color);
        }
    };
    // A face by its names, weight and slant, and a glyph of it.
    using OutlineKey = std::pair<QString, quint32>;
    struct Sprite {
        QImage image;       // the glyph in its colour, premultiplied; null for a blank glyph
        QPoint offset;      // where the image's corner lies from the glyph's pixel
    };

    const Sprite& find(const Key& key, const QColor& color)
    {
        const auto it = sprites_.constFind(key);
        if (it != sprites_.constEnd())
            return *it;
        if (bytes_ > MAX_GLYPH_BYTES) {
            sprites_.clear();
            outlines_.clear();
            bytes_ = 0;
        }
        const Sprite sprite = rasterise(key, color);
        bytes_ += sprite.image.sizeInBytes();
        return *sprites_.insert(key, sprite);
    }

    // Reading an outline costs more than filling it, and nearly every verse
    // is fitted at a size of its own. Outlines come from the font's design
    // and scale with the size, so each glyph's is read once per face and
    // kept at 1 px; scaled back it lies within 1/30 px of a fresh one.
    QPainterPath outline(const QRawFont& font, quint32 glyph)
    {
        const qreal px = font.pixelSize();
        if (px <= 0)
            return {};
        const OutlineKey key{QStringLiteral("%1|%2|%3|%4")
                                 .arg(font.familyName(), font.styleName())
                                 .arg(font.weight())
                                 .arg(int(font.style())),
                             glyph};
        auto it = outlines_.constFind(key);
        if (it == outlines_.constEnd())
            it = outlines_.insert(key, QTransform::fromScale(1 / px, 1 / px).map(font.pathForGlyph(glyph)));
        QPainterPath path = QTransform::fromScale(px, px).map(*it);
        path.setFillRule(Qt::WindingFill);
        return path;
    }

    // The outline filled exactly as QPainter fills large text: winding
    // rule, antialiased, in the pen's colour.
    Sprite rasterise(const Key& key, const QColor& color)
    {
        QPainterPath path = outline(key.font, key.glyph);
        if (path.isEmpty())
            return {};
        path.translate(double(key.phase_x) / X_PHASES, double(key.phase_y) / Y_PHASES);
        const QRect bounds = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-bounds.topLeft());
        painter.fillPath(path, color);
        painter.end();
        return {image, bounds.topLeft()};
    }

    QHash<Key, Sprite> sprites_;
    QHash<OutlineKey, QPainterPath> outlines_;  // at 1 px
    qsizetype bytes_ = 0;
};

} // namespace versalume
