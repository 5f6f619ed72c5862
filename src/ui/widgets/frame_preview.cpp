#include "frame_preview.h"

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
    if (!frame_.isNull())
        aspect_ = frame_.size();
    update();
}

void FramePreview::set_placeholder(const QString& text)
{
    if (text == placeholder_)
        return;
    placeholder_ = text;
    if (frame_.isNull())
        update();
}

void FramePreview::set_caption(const QString& text)
{
    if (text == caption_)
        return;
    caption_ = text;
    update();
}

void FramePreview::set_aspect(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0 || size == aspect_)
        return;
    aspect_ = size;
    updateGeometry();
    update();
}

QRect FramePreview::picture_rect() const
{
    const QSize fitted = aspect_.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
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
    return aspect_.width() > 0 ? width * aspect_.height() / aspect_.width() : width * 9 / 16;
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
        QFont small = font();
        small.setPixelSize(std::max(9, picture.height() / 10));
        small.setBold(true);
        painter.setFont(small);
        const QRect text = painter.fontMetrics().boundingRect(caption_).adjusted(-4, -1, 4, 1);
        const QRect badge(picture.topLeft() + QPoint(3, 3), text.size());
        painter.fillRect(badge, QColor(0, 0, 0, 170));
        painter.setPen(QColor(0xe6, 0xec, 0xf3));
        painter.drawText(badge, Qt::AlignCenter, caption_);
    }
    painter.setPen(QColor(0x3a, 0x46, 0x55));
    painter.drawRect(picture.adjusted(0, 0, -1, -1));
}

} // namespace versalume
