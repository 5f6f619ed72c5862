#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;

namespace versalume {

class HoldDetector;

// One verse of the reader: its number and its wrapped text.
class VerseRow : public QFrame {
    Q_OBJECT
public:
    explicit VerseRow(QWidget* parent = nullptr);

    void set_verse(int number, const QString& text, int number_width);
    void set_active(bool active);
    // Marks the row as part of a passage beyond its first verse.
    void set_in_range(bool in_range);
    // Forgets a press that may become a hold (the finger started a drag).
    void cancel_hold();
    int number() const { return number_; }
    QLabel* number_label() const { return number_label_; }
    QLabel* text_label() const { return text_label_; }

signals:
    void clicked(int number);
    void activated(int number);
    // Pressed and held in place: no clicked follows.
    void held(int number);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int number_ = 0;
    QLabel* number_label_;
    QLabel* text_label_;
    HoldDetector* hold_;
};

} // namespace versalume
