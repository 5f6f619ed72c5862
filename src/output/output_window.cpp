#include "output_window.h"

#include "settings.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace versalume {

namespace {

// The settings that change how a frame looks, in cache-key order. Both roles
// use the same list so that one settings change invalidates every window.
const char* const STYLE_KEYS[] = {
    "output/bg_color",      "output/bg_image",       "output/margin_pct",
    "output/gap_pct",       "output/show_reference", "output/reference_pct",
    "output/reference_color", "ndi/background",      "ndi/bg_color",
    "ndi/text_mode",        "ndi/primary_color",     "ndi/secondary_color",
    "ndi/plain_blocks",
};

const int TEXT_FLAGS = Qt::AlignCenter | Qt::TextWordWrap;
const int MIN_FIT_PX = 8;

// A colour that does not parse paints as opaque black, never as garbage.
QColor to_color(const QString& name)
{
    QColor c(name);
    return c.isValid() ? c : QColor(Qt::black);
}

int trunc_int(double v)
{
    return static_cast<int>(std::trunc(v));
}

int floor_div2(int v)
{
    return static_cast<int>(std::floor(v / 2.0));
}

// Large text. Qt keeps rasterised glyphs only up to 64 px; larger text it
// fills as outlines, glyph by glyph, every time: some 150 ms for a long verse
// at 4K. Text above that size is therefore laid out here exactly as
// QPainter::drawText lays it out, and each glyph is filled from the same
// outline once, into an image that is then reused. A glyph's image is made
// for the fraction of a pixel it starts at (a quarter pixel across, the exact
// 1/64 pixel down, which one baseline shares), so the pixels stay those of
// drawText within an eighth of a pixel.
const int QT_CACHED_PX = 64;
const int X_PHASES = 4;
const int Y_PHASES = 64;
// Nearly every verse is fitted at a size of its own, so glyphs are mostly
// reused within one slide and across outputs of one size: a few verses' worth
// is kept, and past that the cache starts afresh, so hours on air cost no
// more memory than the first minutes.
const qsizetype MAX_GLYPH_BYTES = qsizetype(16) << 20;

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

// One cache for every output window: the screens and the stream usually
// show the same verse at the same size. Output windows render on the GUI
// thread only, so it needs no lock.
GlyphCache& glyph_cache()
{
    static GlyphCache cache;
    return cache;
}

// Word-wrapped, centred text drawn from the glyph cache, laid out line for
// line as drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text) does:
// lines on whole pixels, each centred by its own advance, the block centred
// without rounding, clipped to the rectangle only when it overflows.
void draw_cached_text(QPainter& painter, const QRect& rect, const QString& source, const QFont& font,
                      const QColor& color)
{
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
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0, rect.width()));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= rect.height())
            break;
    }
    layout.endLayout();

    const qreal y_off = (rect.height() - height) / 2;
    const QRectF bounds(rect.x() + (rect.width() - width) / 2, rect.y() + y_off, width, height);
    const bool clip = !QRectF(rect).contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    GlyphCache& cache = glyph_cache();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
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

Line::Key Line::key() const
{
    return {text, color, background, font, bold, max_pct, weight, slot};
}

Slide::Key Slide::key() const
{
    std::vector<Line::Key> keys;
    keys.reserve(size_t(lines.size()));
    for (const Line& line : lines)
        keys.push_back(line.key());
    return {reference, keys};
}

QString Slide::primary() const
{
    return lines.isEmpty() ? QString() : lines.at(0).text;
}

QString Slide::secondary() const
{
    return lines.size() < 2 ? QString() : lines.at(1).text;
}

OutputWindow::OutputWindow(Settings& settings, QWidget* parent, const QString& role)
    : QWidget(parent, Qt::Window), m_settings(settings), m_role(role)
{
    setWindowTitle(QStringLiteral("Versalume — Output"));
    setCursor(Qt::BlankCursor);
    // Every pixel comes from the cached frame: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background: black;"));
    // A projector screen never takes the keyboard from the operator: Enter,
    // Escape and the arrows must keep reaching the search box.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool OutputWindow::is_ndi() const
{
    return m_role == QLatin1String(ROLE_NDI);
}

QScreen* OutputWindow::resolve_screen(int index, QWidget* control_window,
                                      const QList<QScreen*>& avoid)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        m_target_screen = nullptr;
        return nullptr;
    }
    if (index >= 0 && index < screens.size()) {
        m_target_screen = screens.at(index);
        return m_target_screen;
    }
    QList<QScreen*> taken = avoid;
    // A control window that was never shown has no native window and so no
    // screen of its own yet.
    if (control_window && control_window->windowHandle()
        && control_window->windowHandle()->screen())
        taken.append(control_window->windowHandle()->screen());
    m_target_screen = screens.last();
    for (QScreen* screen : screens) {
        if (!taken.contains(screen)) {
            m_target_screen = screen;
            break;
        }
    }
    return m_target_screen;
}

QString OutputWindow::describe_target() const
{
    const QScreen* screen = m_target_screen.data();
    if (!screen)
        return QStringLiteral("—");
    const QRect geo = screen->geometry();
    return QStringLiteral("%1 (%2x%3)").arg(screen->name()).arg(geo.width()).arg(geo.height());
}

void OutputWindow::claim()
{
    if (!m_target_screen)
        resolve_screen();
    QScreen* screen = m_target_screen.data();
    if (!screen)
        return;
    const QRect geo = screen->geometry();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setGeometry(geo);
    // showFullScreen() would also activate the window; the keyboard stays
    // with the operator.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    show();
    if (QWindow* handle = windowHandle())
        handle->setScreen(screen);
    // Again, since moving the native window to another screen may have
    // resized it to that screen's old idea of our geometry.
    setGeometry(geo);
    _invalidate();
    update();
}

void OutputWindow::release()
{
    hide();
}

bool OutputWindow::is_live() const
{
    return isVisible();
}

void OutputWindow::show_slide(const Slide& slide)
{
    if (slide.key() == m_slide.key())
        return;
    m_slide = slide;
    _invalidate();
    update();
}

void OutputWindow::_invalidate()
{
    m_frame_key.reset();
    m_bg_source.reset();
}

QStringList OutputWindow::_style_key() const
{
    QStringList key;
    for (const char* name : STYLE_KEYS)
        key << m_settings.get_string(QLatin1String(name));
    return key;
}

std::optional<StyleOverride> OutputWindow::_style_override() const
{
    if (!is_ndi())
        return std::nullopt;
    StyleOverride ov;
    QString mode = m_settings.get_string(QStringLiteral("ndi/background"));
    if (mode.isEmpty())
        mode = QStringLiteral("projector");
    if (mode == QLatin1String("transparent")) {
        ov.background = QString();
    } else if (mode == QLatin1String("custom")) {
        const QString color = m_settings.get_string(QStringLiteral("ndi/bg_color"));
        ov.background = color.isEmpty() ? QStringLiteral("#000000") : color;
    }
    if (m_settings.get_string(QStringLiteral("ndi/text_mode")) == QLatin1String("custom")) {
        ov.colors = QMap<QString, QString>{
            {QStringLiteral("first"), m_settings.get_string(QStringLiteral("ndi/primary_color"))},
            {QStringLiteral("second"), m_settings.get_string(QStringLiteral("ndi/secondary_color"))},
        };
    }
    if (m_settings.get_bool(QStringLiteral("ndi/plain_blocks")))
        ov.stripes = false;
    return ov;
}

QImage OutputWindow::frame()
{
    FrameKey key{m_slide.key(), width(), height(), _style_key()};
    if (m_frame_key && *m_frame_key == key)
        return m_frame;

    const std::optional<StyleOverride> ov = _style_override();
    QImage image(std::max(1, width()), std::max(1, height()),
                 QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate gives a null image: nothing to paint on,
    // and nothing that would reach a screen or the stream.
    if (!image.isNull()) {
        // An opaque background colour covers every pixel first: filling the
        // image with it gives the same pixels as clearing it and painting the
        // colour over, in one pass instead of two.
        const QColor fill = _background_color(ov);
        const bool opaque = fill.alpha() == 255;
        image.fill(opaque ? fill : QColor(Qt::transparent));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        _paint(painter, image.rect(), ov, opaque);
    }
    m_frame = image;
    m_frame_key = std::move(key);
    if (is_ndi())
        emit rendered(m_frame);
    return m_frame;
}

QColor OutputWindow::_background_color(const std::optional<StyleOverride>& ov) const
{
    if (!ov || !ov->background)
        return to_color(m_settings.get_string(QStringLiteral("output/bg_color")));
    if (!ov->background->isEmpty())
        return to_color(*ov->background);
    return QColor(Qt::transparent);
}

void OutputWindow::_paint(QPainter& painter, const QRect& r,
                          const std::optional<StyleOverride>& ov, bool background_filled)
{
    const int H = r.height();

    // The colour first (unless the image already holds it), then the
    // projector's background image; an empty override paints nothing.
    if (!background_filled && (!ov || !ov->background || !ov->background->isEmpty()))
        painter.fillRect(r, _background_color(ov));
    if (!ov || !ov->background)
        _paint_background(painter, r);

    QList<const Line*> lines;
    for (const Line& line : m_slide.lines) {
        if (!line.text.isEmpty())
            lines.append(&line);
    }
    if (lines.isEmpty())
        return;
    const int n = int(lines.size());

    const int m = trunc_int(H * m_settings.get_double(QStringLiteral("output/margin_pct")) / 100.0);
    const QRect box = r.adjusted(m, m, -m, -m);

    const double ref_pct = m_settings.get_double(QStringLiteral("output/reference_pct"));
    int ref_h = 0;
    if (m_settings.get_bool(QStringLiteral("output/show_reference")) && !m_slide.reference.isEmpty())
        ref_h = trunc_int(H * ref_pct / 100.0 * 1.8);

    const QRect text_box(box.left(), box.top(), box.width(), box.height() - ref_h);
    const int gap = n > 1
        ? trunc_int(H * m_settings.get_double(QStringLiteral("output/gap_pct")) / 100.0)
        : 0;

    double total_weight = 0;
    for (const Line* line : lines)
        total_weight += std::max(10.0, line->weight);
    const int available = text_box.height() - gap * (n - 1);

    std::vector<FitResult> fits;
    fits.reserve(size_t(n));
    int used = gap * (n - 1);
    for (const Line* line : lines) {
        const int band = trunc_int(available * std::max(10.0, line->weight) / total_weight);
        fits.push_back(_fit(QRect(0, 0, text_box.width(), band), line->text, line->font,
                            line->bold, H * line->max_pct / 100.0));
        used += fits.back().height;
    }

    const bool stripes = !ov || !ov->stripes || *ov->stripes;
    const int pad = trunc_int(H * 0.015);
    int y = text_box.top() + std::max(0, floor_div2(text_box.height() - used));
    for (int i = 0; i < n; ++i) {
        const Line& line = *lines.at(i);
        const int h = fits[size_t(i)].height;
        const QRect area(text_box.left(), y, text_box.width(), h);
        if (stripes && !line.background.isEmpty()) {
            const int top = std::max(r.top(), area.top() - pad);
            painter.fillRect(QRect(r.left(), top, r.width(), h + 2 * pad),
                             to_color(line.background));
        }
        if (fits[size_t(i)].font) {
            QString color = line.color;
            if (ov && ov->colors) {
                const QString custom = ov->colors->value(line.slot);
                if (!custom.isEmpty())
                    color = custom;
            }
            _draw(painter, area, line.text, *fits[size_t(i)].font, to_color(color));
        }
        y += h + gap;
    }

    if (ref_h > 0 && !m_slide.reference.isEmpty()) {
        QFont font(m_settings.get_string(QStringLiteral("primary/font")));
        font.setPixelSize(std::max(10, trunc_int(H * ref_pct / 100.0)));
        const int bottom_row = box.top() + box.height() - 1;
        painter.setFont(font);
        painter.setPen(to_color(m_settings.get_string(QStringLiteral("output/reference_color"))));
        painter.drawText(QRect(box.left(), bottom_row - ref_h, box.width(), ref_h),
                         Qt::AlignHCenter | Qt::AlignVCenter, m_slide.reference);
    }
}

void OutputWindow::_paint_background(QPainter& painter, const QRect& r)
{
    const QString path = m_settings.get_string(QStringLiteral("output/bg_image"));
    if (path.isEmpty()) {
        m_bg_image = QImage();
        m_bg_source.reset();
        return;
    }
    const auto source = std::make_tuple(path, r.width(), r.height());
    if (m_bg_source != source) {
        QImage loaded(path);
        m_bg_image = loaded.isNull()
            ? QImage()
            : loaded.scaled(r.width(), r.height(), Qt::KeepAspectRatioByExpanding,
                            Qt::SmoothTransformation);
        // Remembered even on failure, so a broken file is not read again
        // until the next invalidation or size change.
        m_bg_source = source;
    }
    if (!m_bg_image.isNull()) {
        painter.drawImage(floor_div2(r.width() - m_bg_image.width()),
                          floor_div2(r.height() - m_bg_image.height()), m_bg_image);
    }
}

FitResult OutputWindow::_fit(const QRect& rect, const QString& text, const QString& family,
                             bool bold, double max_px)
{
    if (text.isEmpty() || rect.height() < MIN_FIT_PX || rect.width() < MIN_FIT_PX)
        return {};
    QFont font(family);
    font.setBold(bold);
    const QRect bounds(0, 0, rect.width(), rect.height());
    int lo = MIN_FIT_PX;
    int hi = std::max(MIN_FIT_PX + 1, trunc_int(max_px));
    int best = MIN_FIT_PX;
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
    return {font, std::min(best_h, rect.height())};
}

void OutputWindow::_draw(QPainter& painter, const QRect& rect, const QString& text,
                         const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    if (can_cache(text, font))
        draw_cached_text(painter, rect, text, font, color);
    else
        painter.drawText(rect, TEXT_FLAGS, text);
}

void OutputWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, frame());
}

void OutputWindow::keyPressEvent(QKeyEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        QCoreApplication::sendEvent(parent, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OutputWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

} // namespace versalume
