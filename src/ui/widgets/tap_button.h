#pragma once

#include <QPushButton>

namespace versalume {

class HoldDetector;

// A push button that also reports a left-button double tap and a
// press-and-hold. A double tap reports clicked, double_clicked, clicked; a
// hold reports held alone (its release is no click).
class TapButton : public QPushButton {
    Q_OBJECT
public:
    explicit TapButton(QWidget* parent = nullptr);
    explicit TapButton(const QString& text, QWidget* parent = nullptr);

signals:
    void double_clicked();
    void held();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    HoldDetector* hold_;
};

} // namespace versalume
