#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace versalume {

// One projected reference and its label, for the history strip.
struct HistoryItem {
    int book_id = 0;
    int chapter = 0;
    int verse = 0;
    QString label;
    int verse_end = 0;    // last verse of a passage; 0 = one verse
};

// The most recent references as chips, as many as the width holds.
class HistoryStrip : public QWidget {
    Q_OBJECT
public:
    explicit HistoryStrip(QWidget* parent = nullptr);

    void set_items(const QList<HistoryItem>& items);
    const QList<QPushButton*>& chips() const { return chips_; }

    QSize sizeHint() const override;

signals:
    // verse_end is the last verse of a passage, 0 for one verse.
    void picked(int book_id, int chapter, int verse, int verse_end);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QList<HistoryItem> items_;
    QList<QPushButton*> chips_;
    bool busy_ = false;
    bool restyle_pending_ = false;
    int used_ = 0;     // width the shown chips take, their spacing included
    QHBoxLayout* layout_;
};

} // namespace versalume
