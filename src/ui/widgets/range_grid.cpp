#include "range_grid.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace versalume {

namespace {

// "25–48"; a band of one number reads as that number.
QString band_text(const QPair<int, int>& band)
{
    if (band.first == band.second)
        return QString::number(band.first);
    return QStringLiteral("%1–%2").arg(band.first).arg(band.second);
}

} // namespace

RangeGrid::RangeGrid(double scale, QWidget* parent)
    : QWidget(parent), scale_(qBound(0.75, scale, 2.0)), metrics_(scale, 66, 58, 92), num_group_(new QButtonGroup(this)),
      band_group_(new QButtonGroup(this)), strip_(new QWidget(this)),
      strip_layout_(new QHBoxLayout(strip_)), host_(new QWidget(this)), grid_(new QGridLayout(host_)),
      prev_(new QPushButton(QStringLiteral("◀"), strip_)),
      next_(new QPushButton(QStringLiteral("▶"), strip_)), band_label_(new QLabel(strip_))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    strip_layout_->setContentsMargins(6, 0, 6, 0);
    strip_layout_->setSpacing(5);
    strip_->hide();
    outer->addWidget(strip_);
    grid_->setContentsMargins(6, 0, 6, 6);
    grid_->setSpacing(5);
    outer->addWidget(host_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    for (QPushButton* arrow : {prev_, next_}) {
        arrow->setObjectName(QStringLiteral("bandButton"));
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->hide();
    }
    band_label_->setObjectName(QStringLiteral("bandLabel"));
    band_label_->setAlignment(Qt::AlignCenter);
    // Its width comes from the strip, never from its text: the text is
    // chosen to fit the width.
    band_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    band_label_->hide();
    band_label_->installEventFilter(this);

    num_group_->setExclusive(true);
    band_group_->setExclusive(true);
    connect(num_group_, &QButtonGroup::idClicked, this, &RangeGrid::on_tap);
    connect(band_group_, &QButtonGroup::idClicked, this, &RangeGrid::on_band);
    connect(prev_, &QPushButton::clicked, this, [this] { step_band(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step_band(+1); });
}

TapButton* RangeGrid::number_button(int index)
{
    while (num_buttons_.size() <= index) {
        const int i = int(num_buttons_.size());
        auto* button = new TapButton(host_);
        button->setObjectName(QStringLiteral("numButton"));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setMaximumHeight(metrics_.max_h);
        button->hide();
        // A style sheet's "min-height: 0px" undoes the fixed height whenever
        // a sheet is applied; the filter puts it back.
        button->installEventFilter(this);
        connect(button, &TapButton::double_clicked, this, [this, i] { on_double_tap(i); });
        connect(button, &TapButton::held, this, [this, i] { on_hold(i); });
        num_group_->addButton(button, i);
        num_buttons_.append(button);
    }
    return num_buttons_[index];
}

QPushButton* RangeGrid::band_button(int index)
{
    while (band_buttons_.size() <= index) {
        auto* button = new QPushButton(strip_);
        button->setObjectName(QStringLiteral("bandButton"));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        band_group_->addButton(button, int(band_buttons_.size()));
        band_buttons_.append(button);
    }
    return band_buttons_[index];
}

void RangeGrid::set_scale(double scale)
{
    scale_ = qBound(0.75, scale, 2.0);
    metrics_ = _Metrics(scale_, 66, 58, 92);
    for (TapButton* button : std::as_const(num_buttons_))
        button->setMaximumHeight(metrics_.max_h);
    key_.reset();
    updateGeometry();
    recompute(true);
}

QSize RangeGrid::floor_cell() const
{
    const double up = qMax(1.0, scale_);
    return QSize(int(FLOOR_W * up), int(FLOOR_H * up)).expandedTo(text_cell_);
}

int RangeGrid::rows_wanted(int count) const
{
    int width = host_->width();
    if (width <= 0)
        width = this->width() > 0 ? this->width() : 320;
    const int cols = _fit(width, qMax(metrics_.min_w, floor_cell().width()), 5, 12, 2, 12);
    return qMax(1, ceil_div(count, cols));
}

// The widest number in the number buttons' styled font plus the sheet's
// padding and border, and the band strip's styled height: both grow with
// the sheet's scale, and a cell or strip allowance smaller than them cuts
// the numbers or pushes the last row out of the grid.
void RangeGrid::measure()
{
    TapButton* probe = number_button(0);
    probe->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(probe);
    option.rect = QRect(0, 0, 400, 400);
    const QRect area = probe->style()->subElementRect(QStyle::SE_PushButtonContents, &option, probe);
    const QFontMetrics fm = probe->fontMetrics();
    const QString widest = QString::number(qMax(count_, 1));
    const int text_w = qMax(fm.horizontalAdvance(widest),
                            fm.horizontalAdvance(QString(widest.size(), QLatin1Char('8'))));
    const QSize text_cell(text_w + 2 + 400 - area.width(), fm.height() + 400 - area.height());

    int strip_h = BAND_H;
    for (QWidget* part : {static_cast<QWidget*>(band_button(0)), static_cast<QWidget*>(prev_),
                          static_cast<QWidget*>(band_label_)}) {
        part->ensurePolished();
        strip_h = qMax(strip_h, part->sizeHint().height());
    }
    if (text_cell != text_cell_ || strip_h != strip_h_) {
        text_cell_ = text_cell;
        strip_h_ = strip_h;
        updateGeometry();  // the minimum size counts both
    }
}

void RangeGrid::set_count(int count, std::optional<int> current)
{
    count_ = std::clamp(count, 0, MAX_COUNT);
    current_ = current;
    range_end_.reset();
    recompute(false);
}

void RangeGrid::set_current(std::optional<int> number, std::optional<int> range_end)
{
    current_ = number;
    range_end_ = number && range_end && *range_end > *number ? range_end : std::nullopt;
    if (number && (*number < page_start_ || *number > page_start_ + page_size_ - 1)) {
        const int before = page_start_;
        move_page_to(*number);
        if (page_start_ != before) {
            fill_page();
            return;
        }
    }
    remark();
}

void RangeGrid::recompute(bool keep_page)
{
    // A request during a recompute (the grid resized by its parent's layout
    // while the page is filled) is not lost: one more round follows, with
    // the page kept, so the buttons fit the size the grid ended with.
    if (busy_) {
        again_ = true;
        return;
    }
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    compute(keep_page);
    for (int round = 0; again_ && round < 3; ++round) {
        again_ = false;
        compute(true);
    }
    again_ = false;
}

void RangeGrid::compute(bool keep_page)
{
    const bool had_bands = !bands_.isEmpty();
    const auto geometry_changed = qScopeGuard([this, had_bands] {
        if (had_bands != !bands_.isEmpty())
            updateGeometry();  // the minimum height counts the band strip
    });

    measure();
    if (count_ <= 0) {
        for (TapButton* button : num_buttons_)
            button->hide();
        strip_->hide();
        bands_.clear();
        shown_ = 0;
        key_ = QList<int>{0, 0, 0, 0};
        return;
    }

    int width = host_->width();
    if (width <= 0)
        width = this->width() > 0 ? this->width() : 320;
    const int full_height = height() > 0 ? height() : 400;
    const auto columns_for = [width](int cell_w) { return _fit(width, cell_w, 5, 12, 2, 12); };
    const auto rows_for = [](int h, int cell_h) { return _fit(h, cell_h, 5, 6, 1, 30); };
    // Every rung holds at least the floor cell, so no rung is smaller than
    // the widest number or than the floor at this scale.
    const QSize floor = floor_cell();
    const QPair<int, int> ladder[3] = {
        {qMax(metrics_.min_w, floor.width()), qMax(metrics_.min_h, floor.height())},
        {qMax(int(metrics_.min_w * 0.85), floor.width()), qMax(int(metrics_.min_h * 0.85), floor.height())},
        {floor.width(), floor.height()},
    };

    bool one_page = false;
    int cols = cols_;
    int size = page_size_;
    for (const auto& rung : ladder) {
        const int c = columns_for(rung.first);
        if (c * rows_for(full_height, rung.second) >= count_) {
            cols = c;
            size = count_;
            one_page = true;
            break;
        }
    }

    QList<QPair<int, int>> bands;
    int start = 1;
    if (!one_page) {
        const int banded_height = full_height - strip_h_ - 6;
        for (int r = 0; r < PAGING_RUNGS; ++r) {
            cols = columns_for(ladder[r].first);
            size = cols * rows_for(banded_height, ladder[r].second);
            if (size >= MIN_PAGE)
                break;
        }
        size = qMax(1, size);
        for (qint64 b = 1; b <= count_; b += size)
            bands.append({int(b), int(qMin<qint64>(b + size - 1, count_))});
        start = keep_page ? page_start_ : 1;
        const bool held = std::any_of(bands.cbegin(), bands.cend(), [start](const QPair<int, int>& band) {
            return band.first <= start && start <= band.second;
        });
        if (!held)
            start = 1;
    }

    bands_ = bands;
    page_size_ = size;
    page_start_ = start;
    cols_ = cols;
    if (!bands_.isEmpty() && current_)
        move_page_to(*current_);

    const QList<int> key{count_, cols_, page_size_, int(bands_.size()), page_start_};
    if (key_ && *key_ == key) {
        // The same page in another size: the rows must still fit it.
        fit_heights();
        remark();
        return;
    }
    key_ = key;
    const bool strip_was_shown = !strip_->isHidden();
    if (!bands_.isEmpty()) {
        build_band_strip();
        strip_->show();
    } else {
        strip_->hide();
    }
    // The button height below comes from the host's height, which the strip
    // just changed.
    if (strip_was_shown != !strip_->isHidden())
        layout()->activate();
    fill_page();
}

void RangeGrid::build_band_strip()
{
    take_all(strip_layout_, true);
    // Buttons are made only while they still fit: once they do not, the
    // stepper shows the bands and no more buttons are needed.
    const int available = (width() > 0 ? width() : 320) - 12;
    int needed = 0;
    for (int i = 0; i < bands_.size() && needed <= available; ++i) {
        QPushButton* button = band_button(i);
        button->setText(band_text(bands_[i]));
        needed += button->sizeHint().width() + 5;
    }
    stepper_ = needed > available;
    if (!stepper_) {
        for (int i = 0; i < bands_.size(); ++i) {
            strip_layout_->addWidget(band_buttons_[i]);
            band_buttons_[i]->show();
        }
        prev_->hide();
        next_->hide();
        band_label_->hide();
    } else {
        for (QPushButton* button : band_buttons_)
            button->hide();
        strip_layout_->addWidget(prev_);
        strip_layout_->addWidget(band_label_, 1);
        strip_layout_->addWidget(next_);
        prev_->show();
        band_label_->show();
        next_->show();
    }
}

void RangeGrid::fill_page()
{
    // The key records the page on show: band taps and steps move it too, and a
    // later recompute that finds another page must fill it, not just re-mark.
    if (key_ && key_->size() == 5)
        (*key_)[4] = page_start_;
    const int cols = qMax(1, cols_);
    take_all(grid_, false);
    int shown = 0;
    for (int i = 0; i < page_size_; ++i) {
        const int number = page_start_ + i;
        if (number > count_)
            break;
        TapButton* button = number_button(i);
        button->setText(QString::number(number));
        grid_->addWidget(button, i / cols, i % cols);
        button->show();
        ++shown;
    }
    for (int i = shown; i < num_buttons_.size(); ++i) {
        num_buttons_[i]->hide();
        set_checked(num_buttons_[i], false);
    }

    shown_ = shown;
    fit_heights();
    const int rows = ceil_div(shown, cols);
    // Buttons pack at the top; spare height collects below them.
    for (int r = 0; r < rows + 40; ++r)
        grid_->setRowStretch(r, r == rows ? 1 : 0);
    for (int c = 0; c < cols + 12; ++c)
        grid_->setColumnStretch(c, c < cols ? 1 : 0);

    update_band_state();
    remark();
}

void RangeGrid::update_band_state()
{
    if (!stepper_) {
        for (int i = 0; i < bands_.size() && i < band_buttons_.size(); ++i)
            set_checked(band_buttons_[i], bands_[i].first == page_start_);
        return;
    }
    if (bands_.isEmpty())
        return;
    const int found = band_starting_at(page_start_);
    const int i = found >= 0 ? found : 0;
    const int n = int(bands_.size());
    const QString range = band_text(bands_[i]);
    const QString full = range + QStringLiteral("   ·   %1/%2").arg(i + 1).arg(n);
    const int room = band_label_->width() - 14;
    const bool fits = room > 0 && band_label_->fontMetrics().horizontalAdvance(full) <= room;
    band_label_->setText(fits ? full : range);
    band_label_->setToolTip(QStringLiteral("%1 / %2").arg(i + 1).arg(n));
    prev_->setEnabled(i > 0);
    next_->setEnabled(i < n - 1);
}

// The label's width is known only once the strip is laid out; choose the
// full or short form again whenever it changes.
// The rows of the page share the host's height, each between the floor and
// max_h. Run on every recompute, also when the page stays the same, since
// the height it was worked out for may not.
void RangeGrid::fit_heights()
{
    const int rows = ceil_div(shown_, qMax(1, cols_));
    if (rows <= 0)
        return;
    int host_height = host_->height();
    if (host_height <= 0)
        host_height = height() > 0 ? height() : 400;
    const int available = host_height - 0 - 6 - 5 * (rows - 1);
    cell_h_ = qMax(floor_cell().height(), qMin(metrics_.max_h, available / rows));
    for (int i = 0; i < shown_ && i < num_buttons_.size(); ++i) {
        TapButton* button = num_buttons_[i];
        if (button->minimumHeight() != cell_h_ || button->maximumHeight() != cell_h_)
            button->setFixedHeight(cell_h_);
    }
}

bool RangeGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == band_label_ && event->type() == QEvent::Resize && stepper_)
        update_band_state();
    // A sheet applied to the window restyles each button after this grid;
    // its "min-height: 0px" then lifts the fixed height, which comes back
    // here at once.
    if (event->type() == QEvent::StyleChange && cell_h_ > 0) {
        auto* button = qobject_cast<TapButton*>(watched);
        if (button && button->parent() == host_ && button->minimumHeight() != cell_h_)
            button->setFixedHeight(cell_h_);
    }
    return QWidget::eventFilter(watched, event);
}

void RangeGrid::remark()
{
    for (int i = 0; i < num_buttons_.size(); ++i) {
        TapButton* button = num_buttons_[i];
        if (button->isHidden())
            continue;
        const int number = page_start_ + i;
        set_checked(button, current_ && number == *current_);
        set_state_property(button, RANGE,
                           bool_text(current_ && range_end_ && number > *current_ && number <= *range_end_));
        // Re-polishing for the marks applies the sheet's "min-height: 0px"
        // again; the button keeps its touch height.
        if (cell_h_ > 0 && button->minimumHeight() != cell_h_)
            button->setFixedHeight(cell_h_);
    }
}

int RangeGrid::band_of(int number) const
{
    for (int i = 0; i < bands_.size(); ++i)
        if (bands_[i].first <= number && number <= bands_[i].second)
            return i;
    return -1;
}

int RangeGrid::band_starting_at(int start) const
{
    for (int i = 0; i < bands_.size(); ++i)
        if (bands_[i].first == start)
            return i;
    return -1;
}

void RangeGrid::move_page_to(int number)
{
    const int band = band_of(number);
    page_start_ = band >= 0 ? bands_[band].first : 1;
}

void RangeGrid::step_band(int step)
{
    const int band = band_starting_at(page_start_);
    if (band < 0)
        return;
    const int i = band + step;
    if (i < 0 || i >= bands_.size())
        return;
    page_start_ = bands_[i].first;
    fill_page();
}

void RangeGrid::on_tap(int index)
{
    const int number = page_start_ + index;
    if (number < 1 || number > count_)
        return;
    current_ = number;
    if (range_end_) {
        range_end_.reset();
        remark();
    }
    emit selected(number);
}

void RangeGrid::on_double_tap(int index)
{
    const int number = page_start_ + index;
    if (number < 1 || number > count_)
        return;
    current_ = number;
    range_end_.reset();
    remark();
    emit activated(number);
}

void RangeGrid::on_hold(int index)
{
    const int number = page_start_ + index;
    if (number < 1 || number > count_)
        return;
    // The held button went down without a click: the group's check stays
    // where the current number is.
    remark();
    emit extended(number);
}

void RangeGrid::on_band(int index)
{
    if (index < 0 || index >= bands_.size())
        return;
    page_start_ = bands_[index].first;
    fill_page();
}

void RangeGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || count_ <= 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One step per event, whatever the delta's size.
    const int step = delta > 0 ? -1 : +1;
    if (!bands_.isEmpty()) {
        step_band(step);
    } else if (current_) {
        const qint64 number = qint64(*current_) + step;
        if (number >= 1 && number <= count_) {
            current_ = int(number);
            range_end_.reset();
            remark();
            emit selected(int(number));
        }
    }
    event->accept();
}

// Three rows of floor cells, two columns at the comfortable width, and the
// band strip's real height while there are bands.
QSize RangeGrid::minimumSizeHint() const
{
    const QSize floor = floor_cell();
    const int band = bands_.isEmpty() ? 0 : strip_h_ + 6;
    return {2 * qMax(metrics_.min_w, floor.width()) + 5 + 12, 3 * floor.height() + 2 * 5 + band + 0 + 6};
}

void RangeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recompute(true);
}

void RangeGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    recompute(true);
}

// A new sheet brings new fonts, padding and strip heights. The buttons are
// restyled after this grid, so the measuring waits for the event loop.
void RangeGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    after_restyle(this, event, restyle_pending_, [this] {
        key_.reset();
        recompute(true);
    });
}

} // namespace versalume
