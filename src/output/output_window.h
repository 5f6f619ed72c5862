#pragma once

// A frameless top-level window that borrows one screen while a verse is
// projected: the projector output. It paints what its renderer makes of the
// slide it was given and reads no settings.

#include "output_sink.h"
#include "settings.h"
#include "slide.h"
#include "fit_cache.h"
#include "slide_renderer.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace versalume {

class FadeBlends;
class Fader;
class GlyphCache;

// Construction: OutputWindow(parent = nullptr, glyphs = nullptr).
//   - parent: normally none (output windows are top-level windows without a
//     parent); when given, key presses are handed on to it.
//   - glyphs: a glyph cache shared with the other outputs, or none for one
//     of its own.
// The window is created hidden; the owner sets its configuration. Windows
// built for the self-test carry Qt::WA_DontShowOnScreen.
class OutputWindow : public QWidget, public OutputSink {
    Q_OBJECT

public:
    explicit OutputWindow(QWidget* parent = nullptr, std::shared_ptr<GlyphCache> glyphs = nullptr);

    // What this window shows; set by the owner, never read by the window.
    ScreenConfig config() const override { return config_; }
    void set_config(const ScreenConfig& config) { config_ = config; }

    const Slide& slide() const { return slide_; }

    // The screen this window would project onto; null when none was resolved
    // or the screen has since gone away.
    QScreen* target_screen() const { return target_screen_.data(); }

    // Works out the target screen without claiming it. An index inside Qt's
    // screen list wins; otherwise the first screen that neither `avoid` nor
    // control_window's screen holds, or the last screen when all are taken.
    QScreen* resolve_screen(int index = -1, QWidget* control_window = nullptr,
                            const QList<QScreen*>& avoid = {});
    // "—" without a target, otherwise "NAME (WxH)".
    QString describe_target() const;

    void claim();                               // show full-screen on the target
    bool is_live() const;                       // visible

    void show_slide(const Slide& slide);        // no-op for an equal slide
    QImage frame();                             // cached; renders once per change
    void invalidate();                          // paint again from scratch
    // Shares a background picture cache with the other outputs.
    void set_backgrounds(std::shared_ptr<BackgroundCache> backgrounds)
    {
        renderer_.set_backgrounds(backgrounds);
        background_renderer_.set_backgrounds(std::move(backgrounds));
    }
    // Shares painted frames, fade steps and page fits with the other
    // outputs, so that outputs showing the same paint, blend and page once.
    void share(std::shared_ptr<FrameCache> frames, std::shared_ptr<FadeBlends> blends,
               std::shared_ptr<FitCache> fits);

    // Live, but its screen went away: hidden, waiting for the screen named
    // here ("" = not known) to come back.
    std::optional<QString> awaiting() const { return awaiting_; }
    void await_screen(const QString& name);
    void stop_awaiting() { awaiting_.reset(); }

    // ---- as a sink ----
    void begin_live() override;
    // Shows the slide and claims the target screen unless already live or
    // waiting for its screen.
    void show_live(const Slide& slide) override;
    // Hides, at once or after fading to the bare background; waits for
    // nothing. A release during a fade ends it at once.
    void release() override;
    // Live (and not fading out), or waiting with the live verse.
    bool on_screen() const override;
    bool readable(const Slide& slide, double min_pct) const override;
    void set_transition(int ms) override { transition_ms_ = ms; }
    void settle() override;
    // A fade (between slides, in, or out) is under way.
    bool fading() const;
    // What the window shows now: the frame, or the fade's current step.
    QImage shown_frame();

signals:
    // About to go on air with nothing on screen: the owner chooses screens.
    void going_live();
    // Each picture the window puts on its screen (a fade's every step), the
    // image itself, not a copy; a null image once the window is hidden.
    void frame_shown(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ScreenConfig config_;
    Slide slide_;
    QPointer<QScreen> target_screen_;
    std::optional<QString> awaiting_;
    SlideRenderer renderer_;
    // The slide's bare background, what a fade in starts from and a fade
    // out ends on.
    QImage background_frame();
    void start_fade(const QImage& from, const QImage& to);
    void fade_finished();

    SlideRenderer background_renderer_;
    std::shared_ptr<FitCache> fits_;
    Fader* fader_;
    int transition_ms_ = 0;
    bool fading_out_ = false;
    qint64 shown_key_ = 0;                      // cacheKey of the last frame_shown
};

} // namespace versalume
