/*
 * A single-shot timer started by a left press emits held after HOLD_MS unless a move drifts more
 * than SLOP_PX (Manhattan distance) from the press point, or release or cancel stops it first.
 * fired_ records that the hold fired, so release can tell the caller to drop the tap.
 */
#include "hold_detector.h"

#include <QMouseEvent>

namespace versalume {

HoldDetector::HoldDetector(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(HOLD_MS);
    connect(&timer_, &QTimer::timeout, this, [this] {
        fired_ = true;
        emit held();
    });
}

void HoldDetector::press(QMouseEvent* event)
{
    fired_ = false;
    // Another button stops any timer left running by an earlier press.
    if (event->button() != Qt::LeftButton) {
        timer_.stop();
        return;
    }
    origin_ = event->globalPosition().toPoint();
    timer_.start();
}

void HoldDetector::move(QMouseEvent* event)
{
    if (timer_.isActive() && (event->globalPosition().toPoint() - origin_).manhattanLength() > SLOP_PX)
        timer_.stop();
}

bool HoldDetector::release()
{
    timer_.stop();
    const bool was_hold = fired_;
    fired_ = false;
    return was_hold;
}

void HoldDetector::cancel()
{
    timer_.stop();
    fired_ = false;
}

} // namespace versalume
