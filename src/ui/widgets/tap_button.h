#pragma once

#include <QPushButton>

namespace versalume {

// A push button that also reports a left-button double tap. A double tap
// reports clicked, double_clicked, clicked.
class TapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

signals:
    void double_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace versalume
