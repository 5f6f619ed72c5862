#include "verse_reader.h"
#include "sizing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace versalume {

VerseReader::VerseReader(double scale, QWidget* parent)
    : QWidget(parent), title(new QLabel(this)), up(new QPushButton(QStringLiteral("▲"), this)),
      down(new QPushButton(QStringLiteral("▼"), this)), scale_(qBound(0.75, scale, 2.0)),
      title_row_(new QHBoxLayout), scroll_(new QScrollArea(this)), host_(new QWidget),
      host_layout_(new QVBoxLayout(host_))
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(6);

    title_row_->setContentsMargins(10, 4, 8, 0);
    title_row_->setSpacing(10);
    title->setObjectName(QStringLiteral("readerTitle"));
    title_row_->addWidget(title, 0);
    title_row_->addStretch(1);
    root->addLayout(title_row_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    scroll_->setObjectName(QStringLiteral("readerScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    host_->setObjectName(QStringLiteral("readerHost"));
    // A word-wrapped label reports one word per line as its minimum height,
    // which would make the host far taller than its rows and let the passage
    // scroll into blank space. The host's height comes from its height for
    // the viewport's width instead.
    host_->setMinimumHeight(1);
    host_layout_->setContentsMargins(6, 6, 6, 6);
    host_layout_->setSpacing(3);
    host_layout_->addStretch(1);
    scroll_->setWidget(host_);
    _enable_drag_scroll(scroll_);
    // A finger that drags the passage is not holding a verse: the scroller
    // takes the moves, so the rows never see them.
    if (QScroller* scroller = QScroller::scroller(scroll_->viewport())) {
        connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
            if (state == QScroller::Dragging || state == QScroller::Scrolling) {
                for (VerseRow* row : std::as_const(rows_))
                    row->cancel_hold();
            }
        });
    }
    body->addWidget(scroll_, 1);

    auto* rail = new QVBoxLayout;
    rail->setContentsMargins(0, 6, 6, 6);
    rail->setSpacing(6);
    for (QPushButton* arrow : {up, down}) {
        arrow->setObjectName(QStringLiteral("arrowButton"));
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        arrow->setFixedWidth(int(52 * scale_));
        arrow->setAutoRepeat(true);
        arrow->setAutoRepeatDelay(500);
        arrow->setAutoRepeatInterval(180);
        rail->addWidget(arrow, 1);
    }
    body->addLayout(rail, 0);
    root->addLayout(body, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(up, &QPushButton::clicked, this, [this] { emit stepped(-1); });
    connect(down, &QPushButton::clicked, this, [this] { emit stepped(+1); });
}

void VerseReader::set_header_widget(QWidget* widget)
{
    if (header_) {
        title_row_->removeWidget(header_);
        header_->setParent(nullptr);
    }
    header_ = widget;
    if (widget) {
        widget->setParent(this);
        title_row_->addWidget(widget, 0);
        widget->show();
    }
}

void VerseReader::set_chapter(const QString& title_text, const QMap<int, QString>& verses,
                              std::optional<int> current)
{
    title->setText(title_text);
    const bool same = verses.isSharedWith(verses_)
                      || (verses.size() == verse_count_ && verses == verses_);
    verses_ = verses;
    verse_count_ = int(verses.size());
    if (!same)
        rebuild_rows();
    set_current(current, true);
}

VerseRow* VerseReader::pooled_row(int index)
{
    while (rows_.size() <= index) {
        auto* row = new VerseRow(host_);
        row->hide();
        connect(row, &VerseRow::clicked, this, &VerseReader::on_row_clicked);
        connect(row, &VerseRow::activated, this, &VerseReader::on_row_activated);
        connect(row, &VerseRow::held, this, &VerseReader::extended);
        rows_.append(row);
    }
    return rows_[index];
}

// "000" measured in the font the style sheet gives the verse numbers (larger
// and bold), not in the reader's own: measured in the reader's font, three
// digits were cut off on the left.
int VerseReader::number_width()
{
    QLabel* label = pooled_row(0)->number_label();
    label->ensurePolished();
    const int styled = label->fontMetrics().horizontalAdvance(QStringLiteral("000"));
    return qMax(styled, fontMetrics().horizontalAdvance(QStringLiteral("000"))) + 4;
}

// The style sheet reaches the rows only once the reader sits in the window,
// so the number column is measured again when the reader is shown or
// restyled.
void VerseReader::refresh_number_width()
{
    const int width = number_width();
    if (width == number_width_)
        return;
    number_width_ = width;
    for (VerseRow* row : std::as_const(rows_))
        row->number_label()->setFixedWidth(width);
}

void VerseReader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh_number_width();
}

void VerseReader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        refresh_number_width();
}

void VerseReader::rebuild_rows()
{
    number_width_ = number_width();
    const int number_width = number_width_;
    take_all(host_layout_, false);
    row_by_number_.clear();
    active_ = nullptr;
    range_rows_.clear();

    int i = 0;
    for (auto it = verses_.cbegin(); it != verses_.cend(); ++it, ++i) {
        VerseRow* row = pooled_row(i);
        row->set_verse(it.key(), it.value(), number_width);
        row->set_active(false);
        row->set_in_range(false);
        host_layout_->addWidget(row);
        row->show();
        row_by_number_.insert(it.key(), row);
    }
    for (int j = i; j < rows_.size(); ++j)
        rows_[j]->hide();
    host_layout_->addStretch(1);
}

void VerseReader::set_current(std::optional<int> verse, bool centre_on_it, std::optional<int> range_end)
{
    current_ = verse;
    range_end_ = verse && range_end && *range_end > *verse ? range_end : std::nullopt;
    mark();
    if (centre_on_it && verse)
        schedule_centre();
}

// Restyles only the row that loses the box and the one that gains it.
void VerseReader::mark()
{
    mark_range();
    VerseRow* row = current_ ? row_by_number_.value(*current_) : nullptr;
    if (row == active_)
        return;
    if (active_)
        active_->set_active(false);
    if (row)
        row->set_active(true);
    active_ = row;
}

// A passage's further verses; only rows whose mark changes are restyled.
void VerseReader::mark_range()
{
    QList<VerseRow*> wanted;
    if (current_ && range_end_) {
        for (auto it = row_by_number_.cbegin(); it != row_by_number_.cend(); ++it) {
            if (it.key() > *current_ && it.key() <= *range_end_)
                wanted.append(it.value());
        }
    }
    for (VerseRow* row : std::as_const(range_rows_)) {
        if (!wanted.contains(row))
            row->set_in_range(false);
    }
    for (VerseRow* row : std::as_const(wanted))
        row->set_in_range(true);
    range_rows_ = wanted;
}

void VerseReader::schedule_centre()
{
    // After the pending layout work, so the rows' positions are settled.
    QTimer::singleShot(0, this, &VerseReader::centre);
}

void VerseReader::centre()
{
    VerseRow* row = current_ ? row_by_number_.value(*current_) : nullptr;
    if (!row)
        return;
    host_layout_->activate();
    // Let the scroll area size the host to its new content now, so the bar's
    // range is current too.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll_, &request);
    // The host's new geometry also queued the same request on the viewport;
    // it would only size the host and the bar once more, a large part of a
    // verse change in a long chapter.
    QCoreApplication::removePostedEvents(scroll_->viewport(), QEvent::LayoutRequest);

    const int viewport = scroll_->viewport()->height();
    const int top = row->y();
    const int height = row->height();
    const int target = height >= viewport ? top - 6 : top + height / 2 - viewport / 2;
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(qBound(bar->minimum(), target, bar->maximum()));
}

void VerseReader::on_row_clicked(int number)
{
    current_ = number;
    range_end_.reset();
    mark();
    emit selected(number);
}

void VerseReader::on_row_activated(int number)
{
    current_ = number;
    range_end_.reset();
    mark();
    emit activated(number);
}

void VerseReader::set_scale(double scale)
{
    scale_ = qBound(0.75, scale, 2.0);
    for (QPushButton* arrow : {up, down})
        arrow->setFixedWidth(int(52 * scale_));
    updateGeometry();
}

QSize VerseReader::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int text_width = fm.averageCharWidth() * MIN_CHARS;
    const int number_width = fm.horizontalAdvance(QStringLiteral("000")) + 4;
    const int rail = up->width() > 0 ? up->width() : int(52 * scale_);
    int width = int(number_width + text_width + rail + 56 * scale_);
    // The title row holds the header widget (the translation pickers) whole
    // beside room for a short title: squeezed, its controls overlapped.
    if (header_) {
        const int title_room = fm.averageCharWidth() * 10;
        width = qMax(width, 10 + title_room + 10 + header_->minimumSizeHint().width() + 8);
    }
    const int row_height = 3 * fm.lineSpacing() + int(16 * scale_);
    const int height = int(MIN_ROWS * row_height + 40 * scale_);
    return {width, height};
}

void VerseReader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    schedule_centre();
}

} // namespace versalume
