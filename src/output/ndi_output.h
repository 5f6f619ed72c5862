#pragma once

// The NDI stream as an output: no window, no screen. It renders each slide
// at the stream's size and hands the new frame to the sender.

#include "output_sink.h"
#include "fit_cache.h"
#include "slide_renderer.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace versalume {

class FadeBlends;
class Fader;
class GlyphCache;
class NdiSender;

class NdiOutput : public OutputSink {
public:
    // The sender is shared, not owned, and must outlive this output.
    explicit NdiOutput(NdiSender& sender, std::shared_ptr<GlyphCache> glyphs = nullptr);
    ~NdiOutput() override;

    ScreenConfig config() const override { return config_; }
    void set_config(const ScreenConfig& config) { config_ = config; }
    OutputKind kind() const override { return OutputKind::Stream; }
    QSize size() const { return size_; }
    void set_size(QSize size) { size_ = size; }

    const Slide& slide() const { return slide_; }
    // The frame of the current slide at the stream's size (the one sent).
    QImage frame();
    // The next slide is painted and handed over afresh, even the same one
    // (a restarted sender holds no frame).
    void invalidate() { renderer_.invalidate(); }
    // Shares a background picture cache with the screen outputs.
    void set_backgrounds(std::shared_ptr<BackgroundCache> backgrounds)
    {
        renderer_.set_backgrounds(backgrounds);
        background_renderer_.set_backgrounds(std::move(backgrounds));
    }
    // Shares painted frames and page fits with the screen outputs: a stream
    // dressed as a screen of the same size paints and pages nothing of its own.
    void share(std::shared_ptr<FrameCache> frames, std::shared_ptr<FitCache> fits);

    // Going on air from nothing starts the stream afresh.
    void begin_live() override;
    void show_live(const Slide& slide) override;
    // Stops the stream, at once or after fading to the bare background (to
    // full transparency on a transparent stream). A release during a fade
    // ends it at once.
    void release() override;
    bool readable(const Slide& slide, double min_pct) const override;
    void set_transition(int ms) override { transition_ms_ = ms; }
    void settle() override;
    // Fades step at the stream's frame rate.
    void set_frame_rate(int fps);
    bool fading() const;
    // The picture last handed to the sender (a fade's every step), blended
    // here when asked for: the sender thread blends the steps it sends.
    QImage sent_frame() const;
    // How many pictures went to the sender since this output was made.
    int frames_handed() const { return handed_; }
    // The stream holds no screen: what is on air is decided by the screens.
    bool on_screen() const override { return false; }

private:
    NdiSender& sender_;
    ScreenConfig config_;
    QSize size_{1920, 1080};
    Slide slide_;
    SlideRenderer renderer_;
    QImage background_frame();
    void fade(const QImage& from, const QImage& to);

    SlideRenderer background_renderer_;
    std::shared_ptr<FitCache> fits_;
    std::unique_ptr<Fader> fader_;
    int transition_ms_ = 0;
    int interval_ms_ = 33;
    bool live_ = false;                         // a slide has gone out since begin_live
    bool fading_out_ = false;
    QImage sent_;
    QImage sent_from_;                          // a fade's step: sent_ at sent_weight_ over this
    int sent_weight_ = 256;
    int handed_ = 0;
    void send(const QImage& from, const QImage& to, int weight);
};

} // namespace versalume
