#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;

namespace versalume {

// The two-line book button: the ordinal on a small line above the stem. Both
// lines are labels so the style sheet colours them and the size hint follows
// from their layout.
class CodeButton : public QPushButton {
    Q_OBJECT
public:
    explicit CodeButton(QWidget* parent = nullptr);

    void set_code(int ordinal, const QString& stem);
    void set_active(bool active);

    QLabel* ordinal_label() const { return ordinal_; }
    QLabel* stem_label() const { return stem_; }

    // The two-label layout's preferred size, so a wide stem widens its
    // column instead of being clipped.
    QSize sizeHint() const override;

private:
    QLabel* ordinal_;
    QLabel* stem_;
};

} // namespace versalume
