/*
 * Shows an output's frame scaled into the largest rectangle of its aspect ratio, with an optional
 * bold caption on a line of its own above it and a dark panel with placeholder text while no frame
 * is set. Each setter returns early on an unchanged value and otherwise repaints; the caption and
 * aspect setters also update geometry, because heightForWidth adds the caption's line to the
 * picture height worked out from the aspect. Once set_picture_width has given a width,
 * apply_picture_width fixes the widget's size from heightForWidth, and it runs again on caption
 * and font changes so the fixed height follows the caption's line.
 */
#include "frame_preview.h"

#include <QFontInfo>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace versalume {

FramePreview::FramePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framePreview"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FramePreview::set_frame(const QImage& frame)
{
    // The same frame again (a repaint of an unchanged output) costs nothing.
    if (frame.cacheKey() == frame_.cacheKey() && frame.isNull() == frame_.isNull())
        return;
    frame_ = frame;
    // A null frame keeps the last aspect, so an emptied preview keeps the shape of what it showed.
    if (!frame_.isNull())
        aspect_ = frame_.size();
    update();
}

void FramePreview::set_placeholder(const QString& text)
{
    if (text == placeholder_)
        return;
    placeholder_ = text;
    // The placeholder is drawn only while there is no frame, so changing it under a frame needs no
    // repaint.
    if (frame_.isNull())
        update();
}

void FramePreview::set_caption(const QString& text)
{
    if (text == caption_)
        return;
    caption_ = text;
    apply_picture_width();
    updateGeometry();
    update();
}

void FramePreview::set_aspect(QSize size)
{
    // A width or height of zero or less is ignored, which keeps heightForWidth and the scaling in
    // picture_rect away from a zero division.
    if (size.width() <= 0 || size.height() <= 0 || size == aspect_)
        return;
    aspect_ = size;
    updateGeometry();
    update();
}

QFont FramePreview::caption_font() const
{
    QFont small = font();
    // Four fifths of the widget font, at least 9 px: a 15 px font gives 12 px, a 10 px font gives
    // 8, raised to 9.
    small.setPixelSize(std::max(9, QFontInfo(font()).pixelSize() * 4 / 5));
    small.setBold(true);
    return small;
}

int FramePreview::caption_height() const
{
    return caption_.isEmpty() ? 0 : QFontMetrics(caption_font()).height() + 2;
}

QRect FramePreview::picture_rect() const
{
    // The caption has a line of its own above the picture, which it never
    // covers: the picture is all of what the output shows.
    const QRect area = rect().adjusted(0, caption_height(), 0, 0);
    // With a 240×150 widget, a 15 px caption line and 16:9, the area is 240×135 and the picture
    // fills it; a 240×200 widget still gives 240×135, centred at y = 15 + (200 − 135) / 2 = 47.
    const QSize fitted = aspect_.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(QPoint(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2),
                 fitted);
}

void FramePreview::set_picture_width(int width)
{
    picture_width_ = width;
    apply_picture_width();
}

void FramePreview::apply_picture_width()
{
    // A width of 0 leaves the widget sized by its layout through the hints below.
    if (picture_width_ > 0)
        setFixedSize(picture_width_, heightForWidth(picture_width_));
}

void FramePreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font change changes the caption's height, so the fixed height is worked out again.
    if (event->type() == QEvent::FontChange)
        apply_picture_width();
}

QSize FramePreview::sizeHint() const
{
    return QSize(240, heightForWidth(240));
}

QSize FramePreview::minimumSizeHint() const
{
    return QSize(96, heightForWidth(96));
}

int FramePreview::heightForWidth(int width) const
{
    // At 240 wide and 16:9 the picture is 240 × 9 / 16 = 135 high; the 9/16 fallback covers an
    // aspect with no width.
    const int picture = aspect_.width() > 0 ? width * aspect_.height() / aspect_.width() : width * 9 / 16;
    return picture + caption_height();
}

void FramePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor panel = palette().color(QPalette::Window);
    painter.fillRect(rect(), panel);
    const QRect picture = picture_rect();
    if (frame_.isNull()) {
        painter.fillRect(picture, QColor(0x10, 0x14, 0x1a));
        painter.setPen(QColor(0x8a, 0xa0, 0xb8));
        painter.drawText(picture.adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    } else {
        // A frame with transparent parts shows them black, as a projector
        // shows an unlit pixel.
        if (frame_.hasAlphaChannel())
            painter.fillRect(picture, Qt::black);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(picture, frame_);
    }
    if (!caption_.isEmpty()) {
        painter.setFont(caption_font());
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption's line runs from the top to the picture's top, which can be taller than
        // caption_height when the picture is centred lower, and spans only the picture's width.
        const QRect line(picture.left(), 0, picture.width(), picture.top());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(caption_, Qt::ElideRight, line.width()));
    }
    painter.setPen(QColor(0x3a, 0x46, 0x55));
    // The right and bottom edges are pulled in by a pixel so the whole outline falls inside the
    // picture.
    painter.drawRect(picture.adjusted(0, 0, -1, -1));
}

} // namespace versalume
