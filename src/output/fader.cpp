#include "fader.h"

#include <algorithm>
#include <cmath>

namespace versalume {

namespace {

// Two channels of each pixel at once, as Qt's own pixel interpolation does:
// (x·a + y·b) / 256 per byte, with a + b = 256.
inline quint32 mix(quint32 x, quint32 a, quint32 y, quint32 b)
{
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    x &= 0xff00ff00;
    return x | t;
}

QImage premultiplied(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage blend_frames(const QImage& from_image, const QImage& to_image, int weight)
{
    const QImage to = premultiplied(to_image);
    if (weight >= 256 || to.isNull())
        return to;
    QImage out(to.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return to;
    const quint32 b = quint32(std::max(0, weight));
    const quint32 a = 256 - b;
    const QImage from = from_image.size() == to.size() ? premultiplied(from_image) : QImage();
    const int w = to.width();
    for (int y = 0; y < to.height(); ++y) {
        const auto* src_to = reinterpret_cast<const quint32*>(to.constScanLine(y));
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        if (from.isNull()) {
            for (int x = 0; x < w; ++x)
                dst[x] = mix(0, a, src_to[x], b);
        } else {
            const auto* src_from = reinterpret_cast<const quint32*>(from.constScanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = mix(src_from[x], a, src_to[x], b);
        }
    }
    return out;
}

Fader::Fader(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Fader::tick);
}

int Fader::interval_for(double hz)
{
    if (!(hz > 0))
        hz = 60;
    return std::clamp(int(1000.0 / hz), 4, 100);
}

void Fader::start(const QImage& from, const QImage& to, int duration_ms, int interval_ms)
{
    // A fade already under way goes on from what it shows now.
    from_ = running() ? current_ : from;
    to_ = to;
    duration_ = std::max(0, duration_ms);
    interval_ = std::max(1, interval_ms);
    if (duration_ == 0 || from_.isNull() || duration_ <= interval_) {
        finish();
        return;
    }
    clock_.start();
    timer_.start(interval_);
    // The first step at once, one step's worth into the fade: the operator
    // sees the change on the next paint.
    current_ = blend_frames(from_, to_, std::max(1, 256 * interval_ / duration_));
    emit frame(current_);
}

void Fader::tick()
{
    const qint64 elapsed = clock_.elapsed() + interval_;
    if (elapsed >= duration_) {
        finish();
        return;
    }
    current_ = blend_frames(from_, to_, int(256 * elapsed / duration_));
    emit frame(current_);
}

void Fader::finish()
{
    timer_.stop();
    from_ = QImage();
    current_ = to_;
    emit frame(current_);
    emit finished();
}

void Fader::stop()
{
    timer_.stop();
    from_ = QImage();
}

} // namespace versalume
