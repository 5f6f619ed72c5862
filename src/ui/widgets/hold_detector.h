#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QMouseEvent;

namespace versalume {

// Press-and-hold on a touch target: a press that stays put for HOLD_MS.
// The widget feeds it its mouse events; once the hold has fired, the release
// that ends it must not count as a tap.
class HoldDetector : public QObject {
    Q_OBJECT

public:
    static constexpr int HOLD_MS = 550;
    // A finger drifts; more than this is a drag (the reader scrolls).
    static constexpr int SLOP_PX = 12;

    explicit HoldDetector(QObject* parent = nullptr);

    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    // True when this release ends a hold: the caller drops the tap.
    bool release();
    void cancel();
    bool fired() const { return fired_; }

signals:
    void held();

private:
    QTimer timer_;
    QPoint origin_;
    bool fired_ = false;
};

} // namespace versalume
