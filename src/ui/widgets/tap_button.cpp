/*
 * Passes each press, move and release to a HoldDetector before QPushButton handles it. When
 * release() reports that the press became a hold, the base release is skipped, so clicked never
 * fires. held is forwarded from the detector.
 */
#include "tap_button.h"
#include "hold_detector.h"

#include <QMouseEvent>

namespace versalume {

TapButton::TapButton(QWidget* parent) : TapButton(QString(), parent) {}

TapButton::TapButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), hold_(new HoldDetector(this))
{
    connect(hold_, &HoldDetector::held, this, &TapButton::held);
}

void TapButton::mousePressEvent(QMouseEvent* event)
{
    hold_->press(event);
    QPushButton::mousePressEvent(event);
}

void TapButton::mouseMoveEvent(QMouseEvent* event)
{
    hold_->move(event);
    QPushButton::mouseMoveEvent(event);
}

void TapButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (hold_->release()) {
        // The hold was the gesture: no click, no toggle.
        setDown(false);
        // The event is accepted so it does not propagate to the parent as an unhandled release.
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void TapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit double_clicked();
}

} // namespace versalume
