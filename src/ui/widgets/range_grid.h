#pragma once

#include "tap_button.h"
#include "sizing.h"

#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace versalume {

// The numbers 1 .. count as number buttons: the chapters of a book or the
// verses of a chapter. Paged into bands only when they cannot all fit.
class RangeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int BAND_H = 48;  // room the band strip is taken to need
    // The most numbers a grid shows, whatever the database holds: real books
    // and chapters stay under 200, and a typo in a hand-made database must
    // not make the grid build thousands of bands.
    static constexpr int MAX_COUNT = 1000;

    explicit RangeGrid(double scale = 1.0, QWidget* parent = nullptr);

    // A new touch scale (clamped to 0.75 .. 2.0): the metrics, the ladder
    // and the page follow at once.
    void set_scale(double scale);

    void set_count(int count, std::optional<int> current = std::nullopt);
    // Marks `number`; with range_end past it, the numbers up to range_end are
    // marked as one passage too. A range lasts until the next set_current or
    // set_count.
    void set_current(std::optional<int> number, std::optional<int> range_end = std::nullopt);
    std::optional<int> current() const { return current_; }
    std::optional<int> range_end() const { return range_end_; }

    // Read-only views for the owner and for tests.
    int count() const { return count_; }
    int page_start() const { return page_start_; }
    int page_size() const { return page_size_; }
    int columns() const { return cols_; }
    const QList<QPair<int, int>>& bands() const { return bands_; }
    QString band_mode() const { return stepper_ ? QStringLiteral("stepper") : QStringLiteral("full"); }
    const QList<TapButton*>& number_buttons() const { return num_buttons_; }
    const QList<QPushButton*>& band_buttons() const { return band_buttons_; }
    QPushButton* prev_band_button() const { return prev_; }
    QPushButton* next_band_button() const { return next_; }
    QLabel* band_label() const { return band_label_; }
    QWidget* band_strip() const { return strip_; }
    QWidget* grid_host() const { return host_; }
    const _Metrics& metrics() const { return metrics_; }
    // The smallest cell: the floor scaled up with the touch scale, and never
    // smaller than the widest number in the buttons' styled font.
    QSize floor_cell() const;
    // Rows `count` numbers take at the comfortable cell across the current
    // width: what a column shared with another grid weighs this one by.
    int rows_wanted(int count) const;

    QSize minimumSizeHint() const override;

signals:
    void selected(int number);
    void activated(int number);
    // A number pressed and held: the operator extends the current number to
    // a passage ending (or starting) there.
    void extended(int number);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recompute(bool keep_page);
    void compute(bool keep_page);
    void build_band_strip();
    void fill_page();
    void fit_heights();
    void measure();
    void update_band_state();
    void remark();
    void move_page_to(int number);
    int band_of(int number) const;
    int band_starting_at(int start) const;
    void step_band(int step);
    TapButton* number_button(int index);
    QPushButton* band_button(int index);
    void on_tap(int index);
    void on_double_tap(int index);
    void on_hold(int index);
    void on_band(int index);

    double scale_;
    _Metrics metrics_;
    QSize text_cell_;        // the widest number with the buttons' padding and border
    int strip_h_ = BAND_H;   // the band strip's real height, at least BAND_H
    int shown_ = 0;          // number buttons on the page
    int cell_h_ = 0;         // their height, re-applied after any restyle
    bool restyle_pending_ = false;
    int count_ = 0;
    std::optional<int> current_;
    std::optional<int> range_end_;
    int page_start_ = 1;
    int page_size_ = 40;
    QList<QPair<int, int>> bands_;
    int cols_ = 5;
    std::optional<QList<int>> key_;
    bool busy_ = false;
    bool again_ = false;     // a recompute was asked for while one ran
    bool stepper_ = false;
    QList<TapButton*> num_buttons_;
    QList<QPushButton*> band_buttons_;
    QButtonGroup* num_group_;
    QButtonGroup* band_group_;
    QWidget* strip_;
    QHBoxLayout* strip_layout_;
    QWidget* host_;
    QGridLayout* grid_;
    QPushButton* prev_;
    QPushButton* next_;
    QLabel* band_label_;
};

} // namespace versalume
