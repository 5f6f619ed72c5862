#include "history_strip.h"
#include "sizing.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include <cstdlib>

namespace versalume {

HistoryStrip::HistoryStrip(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    layout_->addStretch(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize HistoryStrip::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setWidth(0);  // the strip never asks the window for width
    return hint;
}

void HistoryStrip::set_items(const QList<HistoryItem>& items)
{
    items_ = items;
    rebuild();
}

void HistoryStrip::rebuild()
{
    if (busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });

    take_all(layout_, false);
    // A chip may be rebuilt away from inside its own click (a recall that
    // changes the history), so it is deleted once that click has returned.
    for (QPushButton* chip : std::as_const(chips_)) {
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();

    const int budget = qMax(120, width() > 0 ? width() : 900);
    int used = 0;
    for (const HistoryItem& item : std::as_const(items_)) {
        auto* chip = new QPushButton(item.label, this);
        chip->setObjectName(QStringLiteral("chipButton"));
        chip->setFocusPolicy(Qt::NoFocus);
        const int w = chip->sizeHint().width();
        // The first chip always shows; after it, the first that does not fit
        // ends the strip, so the chips stay in order of recency.
        if (used + w > budget && !chips_.isEmpty()) {
            delete chip;
            break;
        }
        used += w + 6;
        const int book = item.book_id, chapter = item.chapter, verse = item.verse, end = item.verse_end;
        connect(chip, &QPushButton::clicked, this, [this, book, chapter, verse, end] {
            emit picked(book, chapter, verse, end);
        });
        layout_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
    layout_->addStretch(1);
    used_ = used;
}

void HistoryStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Also a small shrink that leaves the last chip without its room.
    if (std::abs(event->size().width() - event->oldSize().width()) > 40
        || (chips_.size() > 1 && used_ - 6 > event->size().width()))
        rebuild();
}

void HistoryStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new sheet (another touch scale) sizes the chips anew: they are laid
    // out again for the width once it has taken effect.
    after_restyle(this, event, restyle_pending_, [this] { rebuild(); });
}

} // namespace versalume
