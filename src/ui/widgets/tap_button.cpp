#include "tap_button.h"

#include <QMouseEvent>

namespace versalume {

void TapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit double_clicked();
}

} // namespace versalume
