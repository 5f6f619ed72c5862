#pragma once

#include "verse_row.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace versalume {

// The current chapter as continuous text, one row per verse, with the
// current verse boxed and kept in the middle of the panel.
class VerseReader : public QWidget {
    Q_OBJECT
public:
    static constexpr int MIN_CHARS = 32;  // characters a line must hold at least
    static constexpr int MIN_ROWS = 3;    // three-line rows that must fit at least

    explicit VerseReader(double scale = 1.0, QWidget* parent = nullptr);

    // A new touch scale (clamped to 0.75 .. 2.0) for the arrows and the
    // minimum size.
    void set_scale(double scale);

    void set_header_widget(QWidget* widget);
    QWidget* header_widget() const { return header_; }
    void set_chapter(const QString& title, const QMap<int, QString>& verses,
                     std::optional<int> current = std::nullopt);
    // Marks `verse`; with range_end past it, the verses up to range_end are
    // marked as one passage too (until the next set_current).
    void set_current(std::optional<int> verse, bool centre = true,
                     std::optional<int> range_end = std::nullopt);
    std::optional<int> current() const { return current_; }
    std::optional<int> range_end() const { return range_end_; }

    // Read-only views for the owner and for tests.
    QScrollArea* scroll_area() const { return scroll_; }
    VerseRow* row(int verse) const { return row_by_number_.value(verse); }
    VerseRow* active_row() const { return active_; }
    const QList<VerseRow*>& row_pool() const { return rows_; }

    QSize minimumSizeHint() const override;

    QLabel* title;
    QPushButton* up;
    QPushButton* down;

signals:
    void selected(int verse);
    void activated(int verse);
    void stepped(int step);
    // A verse pressed and held: the operator extends the current verse to a
    // passage ending (or starting) there.
    void extended(int verse);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VerseRow* pooled_row(int index);
    int number_width();
    void refresh_number_width();
    void rebuild_rows();
    void mark();
    void mark_range();
    void schedule_centre();
    void centre();
    void on_row_clicked(int number);
    void on_row_activated(int number);

    double scale_;
    QMap<int, QString> verses_;
    int verse_count_ = 0;
    int number_width_ = 0;
    std::optional<int> current_;
    std::optional<int> range_end_;
    QList<VerseRow*> range_rows_;             // rows marked as passage now
    QList<VerseRow*> rows_;
    QHash<int, VerseRow*> row_by_number_;
    VerseRow* active_ = nullptr;
    QPointer<QWidget> header_;
    QHBoxLayout* title_row_;
    QScrollArea* scroll_;
    QWidget* host_;
    QVBoxLayout* host_layout_;
};

} // namespace versalume
