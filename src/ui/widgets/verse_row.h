#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

class QLabel;

namespace versalume {

// One verse of the reader: its number and its wrapped text.
class VerseRow : public QFrame {
    Q_OBJECT
public:
    explicit VerseRow(QWidget* parent = nullptr);

    void set_verse(int number, const QString& text, int number_width);
    void set_active(bool active);
    int number() const { return number_; }
    QLabel* number_label() const { return number_label_; }
    QLabel* text_label() const { return text_label_; }

signals:
    void clicked(int number);
    void activated(int number);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int number_ = 0;
    QLabel* number_label_;
    QLabel* text_label_;
};

} // namespace versalume
