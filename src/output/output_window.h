#pragma once

// A frameless top-level window that borrows one screen while a verse is
// projected: the projector output. It paints what its renderer makes of the
// slide it was given and reads no settings.

#include "output_sink.h"
#include "settings.h"
#include "slide.h"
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
        renderer_.set_backgrounds(std::move(backgrounds));
    }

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
    void release() override;                    // hide at once, wait for nothing
    bool on_screen() const override;            // live, or waiting with the live verse

signals:
    // About to go on air with nothing on screen: the owner chooses screens.
    void going_live();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ScreenConfig config_;
    Slide slide_;
    QPointer<QScreen> target_screen_;
    std::optional<QString> awaiting_;
    SlideRenderer renderer_;
};

} // namespace versalume
