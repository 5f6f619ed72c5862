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

QImage blend_frames(const QImage& from, const QImage& to, int weight)
{
    QImage out;
    blend_frames_into(out, from, to, weight);
    return out;
}

void blend_frames_into(QImage& out, const QImage& from_image, const QImage& to_image, int weight)
{
    const QImage to = premultiplied(to_image);
    if (weight >= 256 || to.isNull()) {
        out = to;
        return;
    }
    if (out.size() != to.size() || out.format() != QImage::Format_ARGB32_Premultiplied || !out.isDetached())
        out = QImage(to.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        out = to;
        return;
    }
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
    step(std::max(1, 256 * interval_ / duration_));
}

void Fader::step(int weight)
{
    // Two frames in turn: the one shown last may still be held (painted,
    // previewed), the other is written over when nobody holds it any more.
    QImage& out = spare_[spare_next_];
    spare_next_ = 1 - spare_next_;
    blend_frames_into(out, from_, to_, weight);
    current_ = out;
    emit frame(current_);
}

void Fader::tick()
{
    const qint64 elapsed = clock_.elapsed() + interval_;
    if (elapsed >= duration_) {
        finish();
        return;
    }
    step(int(256 * elapsed / duration_));
}

void Fader::finish()
{
    timer_.stop();
    from_ = QImage();
    current_ = to_;
    spare_[0] = spare_[1] = QImage();
    emit frame(current_);
    emit finished();
}

void Fader::stop()
{
    timer_.stop();
    from_ = QImage();
    spare_[0] = spare_[1] = QImage();
}

} // namespace versalume
