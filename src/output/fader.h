#pragma once

// Cross-fades between two rendered frames at the display's rate, without
// holding up input. Each step only works out how far the fade has come and
// says so; whoever shows it blends when it paints (the screens, through
// blends shared by outputs showing the same frames) or hands the pair on
// (the stream, whose sender thread blends). The last step is the target
// frame itself.

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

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

// Blends kept for whoever asks next: two projectors fading between the same
// two frames (the very same images, as a shared frame cache gives them) at
// the same weight blend once. The few images kept are written over once
// nobody else holds them, so a fade allocates nothing per step.
class FadeBlends {
public:
    QImage blend(const QImage& from, const QImage& to, int weight);

private:
    struct Entry {
        qint64 from = 0;
        qint64 to = 0;
        int weight = -1;
        QImage image;
    };
    QList<Entry> entries_;                      // newest first
};

class Fader : public QObject {
    Q_OBJECT

public:
    explicit Fader(QObject* parent = nullptr);

    // Fades from `from` to `to` over duration_ms, one step every interval_ms.
    // The first step is announced at once (the change shows on the next
    // paint, not a step later). A duration of 0, or a null `from`, ends on
    // `to` at once. Starting again while running fades from the picture
    // shown now, so nothing jumps.
    void start(const QImage& from, const QImage& to, int duration_ms, int interval_ms);
    // Ends on the target frame now.
    void finish();
    // Stops where it is, announcing nothing more; finished is not emitted.
    void stop();
    bool running() const { return timer_.isActive(); }

    // Where the fade stands: `to` at weight() (0..256) over from(); once
    // finished, from() is null and weight() 256.
    const QImage& from() const { return from_; }
    const QImage& target() const { return to_; }
    int weight() const { return weight_; }
    // The picture of the last step as one image, blended when first asked
    // for (the target itself once finished).
    QImage current();

    // Shares the blends with the faders of other outputs; without it the
    // fader keeps its own.
    void set_blends(std::shared_ptr<FadeBlends> blends);

    // Milliseconds between steps for a display refreshing at `hz` times a
    // second (60 Hz gives 16), within 4 .. 100.
    static int interval_for(double hz);

signals:
    // Each step: `to` at `weight` over `from`. The last one is the target
    // frame alone (a null `from`, weight 256).
    void frame(const QImage& from, const QImage& to, int weight);
    void finished();

private:
    void tick();
    void step(int weight);

    QTimer timer_;
    QElapsedTimer clock_;
    QImage from_;
    QImage to_;
    int weight_ = 256;
    std::shared_ptr<FadeBlends> blends_;
    int duration_ = 0;
    int interval_ = 16;
};

} // namespace versalume
