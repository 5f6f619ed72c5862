#include "ndi_output.h"

#include "fader.h"
#include "glyph_cache.h"
#include "ndi_out.h"

#include <algorithm>

namespace versalume {

NdiOutput::NdiOutput(NdiSender& sender, std::shared_ptr<GlyphCache> glyphs)
    : sender_(sender), renderer_(glyphs), background_renderer_(glyphs), fits_(std::make_shared<FitCache>()),
      fader_(std::make_unique<Fader>())
{
    // Every step of a fade goes out as a frame of its own, blended by the
    // sender thread.
    QObject::connect(fader_.get(), &Fader::frame, fader_.get(),
                     [this](const QImage& from, const QImage& to, int weight) { send(from, to, weight); });
    QObject::connect(fader_.get(), &Fader::finished, fader_.get(), [this] {
        if (fading_out_) {
            fading_out_ = false;
            sender_.stop();
        }
    });
}

NdiOutput::~NdiOutput() = default;

QImage NdiOutput::frame()
{
    return renderer_.render(slide_, size_);
}

void NdiOutput::share(std::shared_ptr<FrameCache> frames, std::shared_ptr<FitCache> fits)
{
    fits_ = fits ? std::move(fits) : std::make_shared<FitCache>();
    renderer_.set_frames(frames);
    background_renderer_.set_frames(std::move(frames));
}

QImage NdiOutput::background_frame()
{
    Slide bare;
    bare.style = slide_.style;
    return background_renderer_.render(bare, size_);
}

void NdiOutput::set_frame_rate(int fps)
{
    interval_ms_ = 1000 / std::clamp(fps, 1, 60);
}

bool NdiOutput::fading() const
{
    return fader_->running();
}

void NdiOutput::fade(const QImage& from, const QImage& to)
{
    fader_->start(from, to, transition_ms_, interval_ms_);
}

void NdiOutput::begin_live()
{
    // A fade out still running is overtaken by the new projection.
    fading_out_ = false;
    live_ = false;
    sender_.restart();
}

void NdiOutput::show_live(const Slide& slide)
{
    const bool same = slide.key() == slide_.key();
    const bool fade_in = !live_ || fading_out_;
    // The same slide again while fading to it: the fade goes on.
    if (same && !fade_in && fader_->running())
        return;
    // What the stream shows now: the fade's step, the frame, or (going on
    // air) the bare background the text fades in over.
    QImage from;
    if (transition_ms_ > 0)
        from = fader_->running() ? fader_->current() : fade_in ? QImage() : frame();
    fading_out_ = false;
    live_ = true;
    slide_ = slide;
    if (transition_ms_ > 0 && from.isNull() && fade_in)
        from = background_frame();
    const QImage image = frame();
    if (transition_ms_ > 0 && (!same || fade_in) && !from.isNull()) {
        fade(from, image);
        return;
    }
    fader_->stop();
    // Only a freshly painted frame is handed over; the sender keeps sending
    // the one it has.
    if (renderer_.painted())
        send(QImage(), image, 256);
}

void NdiOutput::send(const QImage& from, const QImage& to, int weight)
{
    sent_ = to;
    sent_from_ = weight < 256 ? from : QImage();
    sent_weight_ = weight;
    ++handed_;
    if (sent_from_.isNull())
        sender_.set_frame(to);
    else
        sender_.set_fade(sent_from_, to, weight);
}

QImage NdiOutput::sent_frame() const
{
    return sent_from_.isNull() ? sent_ : blend_frames(sent_from_, sent_, sent_weight_);
}

void NdiOutput::release()
{
    const bool was_live = live_;
    live_ = false;
    if (fader_->running()) {
        fader_->stop();
        fading_out_ = false;
        sender_.stop();
        return;
    }
    if (transition_ms_ > 0 && was_live) {
        fading_out_ = true;
        fade(frame(), background_frame());
        return;
    }
    sender_.stop();
}

void NdiOutput::settle()
{
    if (fader_->running())
        fader_->finish();
}

bool NdiOutput::readable(const Slide& slide, double min_pct) const
{
    return fits_->readable(slide, size_, min_pct);
}

} // namespace versalume
