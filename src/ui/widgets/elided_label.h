#pragma once

#include <QLabel>

namespace versalume {

// A one-line label that never asks its layout for width: a text longer than
// the room it is given shows its start and its end with "…" between them,
// whole glyphs only. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // What is drawn at the present width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace versalume
