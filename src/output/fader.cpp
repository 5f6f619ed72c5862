#include "fader.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define VERSALUME_SSE2 1
#endif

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

// One row: dst = (from·a + to·b) / 256 per channel, a + b = 256. Four
// pixels at a time in 16-bit lanes, where x·a + y·b never exceeds 255·256:
// the same result as mix(), eight times the pace.
void mix_row(quint32* dst, const quint32* from, const quint32* to, int w, quint32 a, quint32 b)
{
    int x = 0;
#ifdef VERSALUME_SSE2
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= w; x += 4) {
        const __m128i f = from ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)) : zero;
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(f, zero), va),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), vb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(f, zero), va),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), vb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < w; ++x)
        dst[x] = mix(from ? from[x] : 0, a, to[x], b);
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
        mix_row(reinterpret_cast<quint32*>(out.scanLine(y)),
                from.isNull() ? nullptr : reinterpret_cast<const quint32*>(from.constScanLine(y)),
                reinterpret_cast<const quint32*>(to.constScanLine(y)), w, a, b);
    }
}

QImage FadeBlends::blend(const QImage& from, const QImage& to, int weight)
{
    for (const Entry& e : std::as_const(entries_)) {
        if (e.from == from.cacheKey() && e.to == to.cacheKey() && e.weight == weight)
            return e.image;
    }
    // Three kept: the step shown now, the one before it (a preview may hold
    // it still), and the one being made. The oldest makes room; its image
    // is written over in place unless somebody still holds it.
    Entry e = entries_.size() < 3 ? Entry{} : entries_.takeLast();
    blend_frames_into(e.image, from, to, weight);
    e.from = from.cacheKey();
    e.to = to.cacheKey();
    e.weight = weight;
    entries_.prepend(e);
    return entries_.first().image;
}

Fader::Fader(QObject* parent) : QObject(parent), blends_(std::make_shared<FadeBlends>())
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

void Fader::set_blends(std::shared_ptr<FadeBlends> blends)
{
    blends_ = blends ? std::move(blends) : std::make_shared<FadeBlends>();
}

QImage Fader::current()
{
    if (from_.isNull() || weight_ >= 256)
        return to_;
    return blends_->blend(from_, to_, weight_);
}

void Fader::start(const QImage& from, const QImage& to, int duration_ms, int interval_ms)
{
    // A fade already under way goes on from what it shows now.
    const QImage shown = running() ? current() : from;
    from_ = shown;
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
    weight_ = weight;
    emit frame(from_, to_, weight_);
}

void Fader::tick()
{
    // Whole steps of the fade's own clock: outputs that started together
    // reach the same weights, and so share their blends.
    const qint64 steps = (clock_.elapsed() + interval_ / 2) / interval_ + 1;
    const qint64 elapsed = steps * interval_;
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
    weight_ = 256;
    emit frame(from_, to_, weight_);
    emit finished();
}

void Fader::stop()
{
    timer_.stop();
    from_ = QImage();
    weight_ = 256;
}

} // namespace versalume
