#pragma once

// Cross-fades between two rendered frames at the display's rate, without
// holding up input: each step blends the two kept frames once and hands the
// result on; the last step hands on the target frame itself.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

namespace versalume {

// `from` and `to` mixed: weight 0 gives `from`, 256 gives `to`. Both are
// premultiplied ARGB, so mixing every channel alike, alpha included, is the
// exact cross-fade of what they show, over any background a receiver keys
// them onto. A `from` of another size is taken as fully transparent. The
// result has `to`'s size and is premultiplied ARGB32.
QImage blend_frames(const QImage& from, const QImage& to, int weight);
// The same, written into `out` when it is of the right size and held by no
// one else: a fade then allocates no new frame at every step.
void blend_frames_into(QImage& out, const QImage& from, const QImage& to, int weight);

class Fader : public QObject {
    Q_OBJECT

public:
    explicit Fader(QObject* parent = nullptr);

    // Fades from `from` to `to` over duration_ms, one step every interval_ms.
    // The first step is handed on at once (the change shows on the next paint,
    // not a step later). A duration of 0, or a null `from`, hands on `to` and
    // finishes at once. Starting again while running fades from the frame
    // shown now, so nothing jumps.
    void start(const QImage& from, const QImage& to, int duration_ms, int interval_ms);
    // Hands on the target frame now and finishes.
    void finish();
    // Stops where it is, handing on nothing more; finished is not emitted.
    void stop();
    bool running() const { return timer_.isActive(); }
    // What was handed on last (the target once finished).
    const QImage& current() const { return current_; }
    const QImage& target() const { return to_; }

    // Milliseconds between steps for a display refreshing at `hz` times a
    // second (60 Hz gives 16), within 4 .. 100.
    static int interval_for(double hz);

signals:
    // Each step's frame; the last one is the target frame itself.
    void frame(const QImage& image);
    void finished();

private:
    void tick();
    void step(int weight);

    QTimer timer_;
    QElapsedTimer clock_;
    QImage from_;
    QImage to_;
    QImage current_;
    QImage spare_[2];                           // step frames, reused when free
    int spare_next_ = 0;
    int duration_ = 0;
    int interval_ = 16;
};

} // namespace versalume
