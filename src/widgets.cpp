/*
 * Builds the touch-oriented selector widgets: a grid of book buttons, a paged grid of numbered
 * buttons with a band strip, a scrolling verse reader built from pooled rows, stage tabs over
 * stacked pages, a segmented control, a strip of history chips and a pair of translation pickers.
 * Data comes in through populate, set_count, set_chapter, set_items and set_translations. A user's
 * tap updates the widget's current value and emits a signal, while the set_current methods change
 * the mark without emitting. Marking everywhere goes through set_checked and set_active_property
 * so that only the widgets whose state changes are touched. The busy_ and loading_ flags keep a
 * layout pass or a programmatic change from re-entering itself or reporting itself as a user
 * choice.
 */
#include "widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace versalume {

namespace {

// Name of the dynamic property the style sheet matches on. It holds the text from bool_text, so
// set_active_property can compare the stored value with a plain string compare.
const char* ACTIVE = "active";

QString bool_text(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Sets the "active" property and re-polishes, so the style sheet's property
// rules take effect at once. A widget already in that state is left alone:
// re-polishing costs far more than the check, and a chapter change would
// otherwise restyle every row.
void set_active_property(QWidget* widget, const QString& value)
{
    if (widget->property(ACTIVE).toString() == value)
        return;
    widget->setProperty(ACTIVE, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// A Qt exclusive group refuses a plain uncheck of its checked button; the
// exclusivity is there for the operator's taps only, so lift it briefly.
void set_checked(QAbstractButton* button, bool on)
{
    // Returning early when the state already matches means no toggled signal and no group juggling
    // for a no-op.
    if (button->isChecked() == on)
        return;
    QButtonGroup* group = button->group();
    // Only unchecking needs this. Checking a button in an exclusive group unchecks the previous
    // one by itself, so the else branch covers every other case.
    if (!on && group && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else {
        button->setChecked(on);
    }
}

// Empties a layout without deleting the widgets it held.
void take_all(QLayout* layout, bool hide_widgets)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. Deleting the
    // QLayoutItem frees only the wrapper: each widget stays a child of its parent, and callers
    // that pass false hide their leftovers themselves.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (hide_widgets && item->widget())
            item->widget()->hide();
        delete item;
    }
}

// Rounds up. For example, ceil_div(7, 3) = (7 + 2) / 3 = 3. A zero or negative divisor yields 0
// rather than dividing by zero.
int ceil_div(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Sizing rules

int _fit(int available, int minimum, int spacing, int margins, int lo, int hi)
{
    // Counts how many cells of `minimum` width, with `spacing` between them, fit in `available`
    // less `margins`, then clamps the count to [lo, hi]. Adding one spacing to usable reflects
    // that n cells need only n-1 gaps. Example: available 700, margins 14, minimum 70, spacing 4
    // gives usable 686, cell 74, (686 + 4) / 74 = 9.
    const int usable = available - margins;
    // With no usable room the result is still lo, so callers always get at least their lower
    // bound, even when those cells cannot fit.
    if (usable <= 0)
        return lo;
    const int cell = minimum + spacing;
    const int n = cell > 0 ? (usable + spacing) / cell : hi;
    return qMax(lo, qMin(hi, n));
}

// Scales the base sizes, with the scale clamped to [0.75, 2.0] and int() truncating. Example with
// BookGrid's 70, 52, 68: scale 1.5 gives 105, 78, 102, and scale 3 is treated as 2, giving 140,
// 104, 136.
_Metrics::_Metrics(double scale, int base_min_w, int base_min_h, int base_max_h)
{
    const double s = qBound(0.75, scale, 2.0);
    min_w = int(base_min_w * s);
    min_h = int(base_min_h * s);
    max_h = int(base_max_h * s);
}

// Makes a left-button drag on the viewport scroll the area kinetically, as on a touch screen. A
// null area or viewport leaves the area untouched.
void _enable_drag_scroll(QScrollArea* area)
{
    if (!area || !area->viewport())
        return;
    // Registers the gesture on the viewport. The scroller fetched next is the one bound to that
    // same viewport, so the properties set below apply to it.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(area->viewport());
    if (!scroller)
        return;
    QScrollerProperties props = scroller->scrollerProperties();
    // 5 mm of movement before a drag starts, so a resting finger still taps.
    props.setScrollMetric(QScrollerProperties::DragStartDistance, 0.005);
    props.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.4);
    props.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.2);
    // The press reaches the widget below at once instead of after the
    // scroller's default quarter second: held back, it swallowed the double
    // tap that projects a verse whenever an earlier tap had been held back
    // too. A drag still starts only after the 5 mm and cancels the press.
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    scroller->setScrollerProperties(props);
}

// The base handler runs first. double_clicked is emitted only for the left button, and RangeGrid
// ties it to on_double_tap with the button's page index.
void TapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit double_clicked();
}

// The push button's own text stays unused. Two child labels stacked in a vertical layout draw the
// ordinal and the stem, and sizeHint is taken from that layout.
CodeButton::CodeButton(QWidget* parent)
    : QPushButton(parent), ordinal_(new QLabel(this)), stem_(new QLabel(this))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(3, 2, 3, 3);
    box->setSpacing(0);
    ordinal_->setObjectName(QStringLiteral("codeOrdinal"));
    stem_->setObjectName(QStringLiteral("codeStem"));
    for (QLabel* label : {ordinal_, stem_}) {
        label->setAlignment(Qt::AlignCenter);
        // A tap anywhere on the button must reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Starting at "false" lets a first set_active(false) find the value unchanged and skip the
        // costly re-polish.
        label->setProperty(ACTIVE, bool_text(false));
    }
    // The ordinal line exists on every button, so all stems line up.
    box->addWidget(ordinal_, 0);
    box->addWidget(stem_, 1);
}

void CodeButton::set_code(int ordinal, const QString& stem)
{
    // An ordinal of 0 leaves the ordinal line empty but still present.
    ordinal_->setText(ordinal != 0 ? QString::number(ordinal) : QString());
    stem_->setText(stem);
    // The size hint depends on the label texts, and BookGrid::code_width reads it to choose the
    // column count, so the layout must be told the hint may have changed.
    updateGeometry();
}

void CodeButton::set_active(bool active)
{
    // Only the labels carry the property. BookGrid::mark sets the button's checked state
    // separately through set_checked.
    const QString value = bool_text(active);
    set_active_property(ordinal_, value);
    set_active_property(stem_, value);
}

QSize CodeButton::sizeHint() const
{
    // Polishing first lets the style sheet's fonts and padding reach the labels before the layout
    // measures them. Without it, a hint taken before the first show would use unstyled sizes.
    ensurePolished();
    return layout()->sizeHint();
}

// ---------------------------------------------------------------------------
// Book grid

BookGrid::BookGrid(double scale, QWidget* parent)
    : QWidget(parent), metrics_(scale, 70, 52, 68), group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)), ot_header_(new QLabel(QStringLiteral("VECHIUL TESTAMENT"), this)),
      nt_header_(new QLabel(QStringLiteral("NOUL TESTAMENT"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid_->setContentsMargins(6, 2, 8, 4);
    grid_->setSpacing(4);
    // One book is checked at a time from a tap. Programmatic clearing goes through set_checked,
    // which lifts the exclusivity for the uncheck.
    group_->setExclusive(true);
    for (QLabel* header : {ot_header_, nt_header_}) {
        header->setObjectName(QStringLiteral("gridHeader"));
        // Headers keep their natural height also when the button rows reach
        // their maximum and height is left over.
        header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Headers stay hidden until lay_out places them, which happens only in canonical order. In
        // any other order they are never shown.
        header->hide();
    }
    // idClicked carries the book id each button was registered with in button_for.
    connect(group_, &QButtonGroup::idClicked, this, &BookGrid::on_tap);
}

void BookGrid::set_header_texts(const QString& ot, const QString& nt)
{
    ot_header_->setText(ot);
    nt_header_->setText(nt);
}

// Buttons are created lazily, one per book id, and kept for the grid's lifetime. A later populate
// reuses them, and a book missing from the new list keeps a hidden button.
CodeButton* BookGrid::button_for(int book_id)
{
    if (CodeButton* existing = buttons_.value(book_id))
        return existing;
    auto* button = new CodeButton(this);
    button->setObjectName(QStringLiteral("codeButton"));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMaximumHeight(metrics_.max_h);
    button->hide();
    group_->addButton(button, book_id);
    buttons_.insert(book_id, button);
    return button;
}

// Records each book's id and testament flag for the layout, then sets every button's texts.
// relayout(true) forces a pass even if the column count is unchanged, because new texts can change
// the code width, and set_current(current_) reapplies the mark to the rebuilt buttons.
void BookGrid::populate(const QList<Book>& books, const QString& lang, const QString& order)
{
    books_.clear();
    books_.reserve(books.size());
    for (const Book& book : books)
        books_.append({book.id, book.testament == QLatin1String("OT")});
    lang_ = lang;
    order_ = order;
    for (const Book& book : books) {
        CodeButton* button = button_for(book.id);
        button->set_code(book.ordinal, book.abbr(lang));
        button->setToolTip(book.name(lang));
    }
    relayout(true);
    set_current(current_);
}

// Sets the mark without emitting selected. This is for callers outside the grid; a tap goes
// through on_tap, which also emits. Passing nullopt clears the previous mark.
void BookGrid::set_current(std::optional<int> book_id)
{
    const std::optional<int> previous = current_;
    current_ = book_id;
    mark(previous, book_id);
}

void BookGrid::on_tap(int book_id)
{
    const std::optional<int> previous = current_;
    current_ = book_id;
    mark(previous, book_id);
    emit selected(book_id);
}

// Restyles only the button that loses the mark and the one that gains it.
void BookGrid::mark(std::optional<int> previous, std::optional<int> now)
{
    // Example: previous 5, now 7. Button 5 is unchecked and deactivated, and button 7 is checked
    // and activated. When previous equals now, the same button is simply set on twice. Ids without
    // a button are skipped.
    for (const std::optional<int>& id : {previous, now}) {
        if (!id)
            continue;
        CodeButton* button = buttons_.value(*id);
        if (!button)
            continue;
        const bool on = now && *id == *now;
        set_checked(button, on);
        button->set_active(on);
    }
}

// With no books there is nothing to place, so a show before populate does nothing. busy_ stops a
// show or resize that arrives while lay_out is running from starting a second pass, and the scope
// guard clears it however lay_out returns.
void BookGrid::relayout(bool force)
{
    if (books_.isEmpty() || busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    lay_out(force);
}

// The widest code button's hint, never below FLOOR_W. It includes buttons currently hidden.
int BookGrid::code_width() const
{
    int widest = FLOOR_W;
    for (const CodeButton* button : buttons_)
        widest = qMax(widest, button->sizeHint().width());
    return widest;
}

// Before the widget has a size, a width of 700 is assumed. roomy counts columns at the comfortable
// cell width, target is the count needed to keep each testament within its row budget, and
// hard_max counts columns at the bare code width. The larger of roomy and target is used, capped
// by hard_max and never below 4. Example: width 700, code 60, min_w 70 gives roomy 9 and hard_max
// _fit(700, 60, 4, 14, 4, 16) = 690 / 64 = 10. A target of 10 would then yield 10.
int BookGrid::column_count() const
{
    const int width = this->width() > 0 ? this->width() : 700;
    const int code = code_width();
    const int roomy = _fit(width, qMax(metrics_.min_w, code), 4, 14, 4, 14);
    const int target = qMax(ceil_div(39, OT_ROW_BUDGET), ceil_div(27, NT_ROW_BUDGET));
    const int hard_max = _fit(width, code, 4, 14, 4, 16);
    return qMax(4, qMin(qMax(roomy, target), hard_max));
}

// Returns button rows and header rows. In canonical order each testament fills its own rows, so
// the rounding happens per group. With 10 columns, 12 old and 5 new books need 2 + 1 = 3 rows and
// 2 headers, while the same 17 books in one block need 2 rows and none.
QPair<int, int> BookGrid::rows_needed(int cols) const
{
    if (books_.isEmpty())
        return {0, 0};
    if (order_ != QLatin1String("canonical"))
        return {ceil_div(int(books_.size()), cols), 0};
    int old_testament = 0;
    for (const Entry& entry : books_)
        old_testament += entry.old_testament ? 1 : 0;
    const int new_testament = int(books_.size()) - old_testament;
    return {ceil_div(old_testament, cols) + ceil_div(new_testament, cols), 2};
}

// The key holds columns, order and book count but not the width. A resize therefore rebuilds the
// grid only when it changes the column count, unless the pass is forced.
void BookGrid::lay_out(bool force)
{
    const int cols = column_count();
    const LayoutKey key{cols, order_, int(books_.size())};
    if (!force && key_ && *key_ == key)
        return;
    cols_ = cols;
    key_ = key;

    // Hiding everything first means any button not placed again, such as a book dropped from the
    // list, stays hidden.
    take_all(grid_, true);
    // Bounds taken once: setting a stretch grows the layout's row count.
    const int old_rows = grid_->rowCount() + 3;
    const int old_cols = grid_->columnCount() + 3;
    // Every stretch is reset to 0 so rows and columns left over from a larger earlier layout no
    // longer claim space.
    for (int r = 0; r < old_rows; ++r)
        grid_->setRowStretch(r, 0);
    for (int c = 0; c < old_cols; ++c)
        grid_->setColumnStretch(c, 0);

    struct Group {
        QLabel* header;
        QList<int> ids;
    };
    QList<Group> groups;
    if (order_ == QLatin1String("canonical")) {
        Group old_t{ot_header_, {}};
        Group new_t{nt_header_, {}};
        for (const Entry& entry : books_)
            (entry.old_testament ? old_t : new_t).ids.append(entry.id);
        groups = {old_t, new_t};
    } else {
        Group all{nullptr, {}};
        for (const Entry& entry : books_)
            all.ids.append(entry.id);
        groups = {all};
    }

    int row = 0;
    for (const Group& group : groups) {
        if (group.header) {
            // The header spans every column of the grid.
            grid_->addWidget(group.header, row, 0, 1, cols);
            group.header->show();
            grid_->setRowStretch(row, 0);
            ++row;
        }
        for (int i = 0; i < group.ids.size(); ++i) {
            CodeButton* button = buttons_.value(group.ids[i]);
            // Button i of a group goes to row row + i / cols, column i % cols. For example, i = 12
            // with 10 columns lands one row down, in column 2.
            grid_->addWidget(button, row + i / cols, i % cols);
            button->show();
        }
        const int used = ceil_div(int(group.ids.size()), cols);
        // Button rows share spare height equally, up to each button's maximum height. Header rows
        // keep stretch 0 and their fixed height.
        for (int r = row; r < row + used; ++r)
            grid_->setRowStretch(r, 1);
        row += used;
    }
    for (int c = 0; c < cols; ++c)
        grid_->setColumnStretch(c, 1);
}

// Height is every button row at FLOOR_H, every header at its natural height, 4 px between all
// rows, and the grid's top and bottom margins of 2 and 4. Width is always ten codes with nine 4 px
// gaps and the side margins of 6 and 8, whatever the current column count. Example: 7 rows and 2
// headers add 8 gaps of 4 px = 32 px.
QSize BookGrid::minimumSizeHint() const
{
    if (books_.isEmpty())
        return QWidget::minimumSizeHint();
    const QPair<int, int> needed = rows_needed(column_count());
    const int rows = needed.first;
    const int headers = needed.second;
    const int head = ot_header_->sizeHint().height();
    const int height = rows * FLOOR_H + headers * head + (rows + headers - 1) * 4 + 2 + 4;
    const int width = 10 * code_width() + 9 * 4 + 6 + 8;
    return {width, height};
}

void BookGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An unforced pass, so the grid is rebuilt only when the resize changes the layout key.
    relayout(false);
}

void BookGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Forced, so the grid is laid out again at its real width each time it becomes visible.
    relayout(true);
}

// ---------------------------------------------------------------------------
// Range grid

RangeGrid::RangeGrid(double scale, QWidget* parent)
    : QWidget(parent), metrics_(scale, 66, 58, 92), num_group_(new QButtonGroup(this)),
      band_group_(new QButtonGroup(this)), strip_(new QWidget(this)),
      strip_layout_(new QHBoxLayout(strip_)), host_(new QWidget(this)), grid_(new QGridLayout(host_)),
      prev_(new QPushButton(QStringLiteral("◀"), strip_)),
      next_(new QPushButton(QStringLiteral("▶"), strip_)), band_label_(new QLabel(strip_))
{
    // A vertical stack: the band strip on top, hidden until paging is needed, then the host
    // holding the number grid, which takes all stretch.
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
    // Watching the label's resizes lets eventFilter choose again between the long and short band
    // text.
    band_label_->installEventFilter(this);

    num_group_->setExclusive(true);
    band_group_->setExclusive(true);
    // Both groups report button ids. Number buttons report their position on the page and band
    // buttons their band index, never verse or chapter numbers.
    connect(num_group_, &QButtonGroup::idClicked, this, &RangeGrid::on_tap);
    connect(band_group_, &QButtonGroup::idClicked, this, &RangeGrid::on_band);
    connect(prev_, &QPushButton::clicked, this, [this] { step_band(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step_band(+1); });
}

// Buttons are pooled by page position, not by number: button i always shows page_start_ + i. The
// pool only grows, and each button's id and double-click index are fixed to i at creation.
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
        connect(button, &TapButton::double_clicked, this, [this, i] { on_double_tap(i); });
        num_group_->addButton(button, i);
        num_buttons_.append(button);
    }
    return num_buttons_[index];
}

// Pooled by band index, which is also the id band_group_ reports to on_band.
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

// A negative count is treated as 0. recompute(false) starts from the first page, though compute
// then moves to the band holding current when there is one.
void RangeGrid::set_count(int count, std::optional<int> current)
{
    count_ = qMax(0, count);
    current_ = current;
    recompute(false);
}

// If the number lies off the shown page, the page jumps to the number's band and is refilled. When
// the page start does not change, only the checks are redone. Example: page 1 of size 50 and
// number 75 moves page_start_ to 51 when the bands are 1–50 and 51–100. Without bands, a number
// past count_ maps to start 1, which is unchanged, so only remark runs.
void RangeGrid::set_current(std::optional<int> number)
{
    current_ = number;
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
    if (busy_)
        return;
    // The same re-entry guard as BookGrid::relayout. compute shows and hides widgets and activates
    // layouts while running.
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    compute(keep_page);
}

// Chooses the cell size, the column count and, when the numbers cannot all fit, the bands. It then
// rebuilds the strip and the page only if the resulting key differs from the last one.
void RangeGrid::compute(bool keep_page)
{
    const bool had_bands = !bands_.isEmpty();
    const auto geometry_changed = qScopeGuard([this, had_bands] {
        if (had_bands != !bands_.isEmpty())
            updateGeometry();  // the minimum height counts the band strip
    });

    // With no numbers, every button and the strip are hidden.
    if (count_ <= 0) {
        for (TapButton* button : num_buttons_)
            button->hide();
        strip_->hide();
        bands_.clear();
        // A four-element key can never equal the five-element key built below, so the next
        // non-empty count always refills. fill_page also leaves it alone because it writes only
        // into a key of size 5.
        key_ = QList<int>{0, 0, 0, 0};
        return;
    }

    // Falls back to the grid's own width, then to 320, while the host or the grid has not been
    // sized yet.
    int width = host_->width();
    if (width <= 0)
        width = this->width() > 0 ? this->width() : 320;
    const int full_height = height() > 0 ? height() : 400;
    // Columns range from 2 to 12 with 5 px spacing and 12 px of side margins. Rows range from 1 to
    // 30 with 6 px for the bottom margin.
    const auto columns_for = [width](int cell_w) { return _fit(width, cell_w, 5, 12, 2, 12); };
    const auto rows_for = [](int h, int cell_h) { return _fit(h, cell_h, 5, 6, 1, 30); };
    // Cell sizes from comfortable to 85% to the floor. With the scale-1 metrics for this grid (66
    // × 58) the second rung is 56 × 49.
    const QPair<int, int> ladder[3] = {
        {metrics_.min_w, metrics_.min_h},
        {int(metrics_.min_w * 0.85), int(metrics_.min_h * 0.85)},
        {FLOOR_W, FLOOR_H},
    };

    bool one_page = false;
    int cols = cols_;
    int size = page_size_;
    // Takes the first rung at which every number fits on one page. Example: width 400 and height
    // 400 give 5 columns and 6 rows at the first rung, so 30 cells, and a count of 25 fits. A
    // count of 150 moves on to 6 × 7 = 42 at the second rung, then to the floor rung.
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
    // When paging, the strip's height is taken from the room. Rungs up to PAGING_RUNGS are tried
    // until a page holds MIN_PAGE numbers. If none does, the last rung tried is kept.
    if (!one_page) {
        const int banded_height = full_height - BAND_H - 6;
        for (int r = 0; r < PAGING_RUNGS; ++r) {
            cols = columns_for(ladder[r].first);
            size = cols * rows_for(banded_height, ladder[r].second);
            if (size >= MIN_PAGE)
                break;
        }
        // Bands are consecutive and only the last is short. A size of 42 with count 150 gives
        // 1–42, 43–84, 85–126 and 127–150.
        for (int b = 1; b <= count_; b += size)
            bands.append({b, qMin(b + size - 1, count_)});
        // A resize keeps the previous page start when it still lies inside some band. Otherwise,
        // and whenever keep_page is false, paging restarts at 1.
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
    // A current number overrides the page choice: the page becomes the start of the band that
    // holds it.
    if (!bands_.isEmpty() && current_)
        move_page_to(*current_);

    // Holds count, columns, page size, band count and page start. An equal key means the shown
    // page is already right, so only the checks are refreshed.
    const QList<int> key{count_, cols_, page_size_, int(bands_.size()), page_start_};
    if (key_ && *key_ == key) {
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
    // Fills the page even when banding did not change, because the key differed in some other
    // value.
    fill_page();
}

// Measures every band button with 5 px spacing. If the total exceeds the width less 12 px of
// margins, the strip becomes a stepper instead: arrows around a label. Example: four bands 60 px
// wide need 260 px, which fits the 308 px available at width 320.
void RangeGrid::build_band_strip()
{
    // Hiding on removal keeps buttons of bands that no longer exist out of sight.
    take_all(strip_layout_, true);
    int needed = 0;
    for (int i = 0; i < bands_.size(); ++i) {
        QPushButton* button = band_button(i);
        button->setText(QStringLiteral("%1–%2").arg(bands_[i].first).arg(bands_[i].second));
        needed += button->sizeHint().width() + 5;
    }
    const int available = (width() > 0 ? width() : 320) - 12;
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
    // A guard so the division and modulo below never see zero columns.
    const int cols = qMax(1, cols_);
    take_all(grid_, false);
    int shown = 0;
    // The loop stops at count_. On the last band, 127–150 with size 42, only 24 buttons are shown.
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
    // Unused buttons are also unchecked. remark skips hidden buttons, so a hidden one left checked
    // would otherwise never be cleared.
    for (int i = shown; i < num_buttons_.size(); ++i) {
        num_buttons_[i]->hide();
        set_checked(num_buttons_[i], false);
    }

    // Each row gets an equal share of the host's height after the 6 px bottom margin and the 5 px
    // gaps, clamped to [FLOOR_H, max_h] and fixed on the buttons. Example: host 400 and 6 rows
    // give (400 - 6 - 25) / 6 = 61.
    const int rows = ceil_div(shown, cols);
    if (rows > 0) {
        int host_height = host_->height();
        if (host_height <= 0)
            host_height = height() > 0 ? height() : 400;
        const int available = host_height - 0 - 6 - 5 * (rows - 1);
        const int cell = qMax(FLOOR_H, qMin(metrics_.max_h, available / rows));
        for (int i = 0; i < shown; ++i)
            num_buttons_[i]->setFixedHeight(cell);
    }
    // Buttons pack at the top; spare height collects below them.
    for (int r = 0; r < rows + 40; ++r)
        grid_->setRowStretch(r, r == rows ? 1 : 0);
    // Stretch indices past the current row and column counts are reset, clearing stretch that a
    // larger earlier page set.
    for (int c = 0; c < cols + 12; ++c)
        grid_->setColumnStretch(c, c < cols ? 1 : 0);

    update_band_state();
    remark();
}

// With buttons, the band whose start equals page_start_ is checked. With the stepper, the label
// shows the range and, if it fits within the label width less 14 px, its position too, as in
// "43–84   ·   2/4". Otherwise only the range is shown and the position moves to the tooltip. The
// arrows are disabled at either end. A page start that begins no band is shown as the first band.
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
    const QString range = QStringLiteral("%1–%2").arg(bands_[i].first).arg(bands_[i].second);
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
bool RangeGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only the stepper's text depends on the label width. The event is still passed on.
    if (watched == band_label_ && event->type() == QEvent::Resize && stepper_)
        update_band_state();
    return QWidget::eventFilter(watched, event);
}

// Button i stands for page_start_ + i. Hidden buttons are skipped, and the visible ones are
// checked only for current_.
void RangeGrid::remark()
{
    for (int i = 0; i < num_buttons_.size(); ++i) {
        TapButton* button = num_buttons_[i];
        if (button->isHidden())
            continue;
        set_checked(button, current_ && page_start_ + i == *current_);
    }
}

// A linear search that returns the index of the band containing number, or -1 when no band does,
// including when there are no bands.
int RangeGrid::band_of(int number) const
{
    for (int i = 0; i < bands_.size(); ++i)
        if (bands_[i].first <= number && number <= bands_[i].second)
            return i;
    return -1;
}

// Matches band starts only, returning -1 for a page start in the middle of a band.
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
    // A number outside every band sends the page to 1.
    page_start_ = band >= 0 ? bands_[band].first : 1;
}

// Moves only when the page begins exactly at a band start. A step past either end is ignored, so
// stepping never wraps around.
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

// The page offset is turned back into a number and checked against 1..count_. The group has
// already checked the tapped button, so no remark is needed before emitting.
void RangeGrid::on_tap(int index)
{
    const int number = page_start_ + index;
    if (number < 1 || number > count_)
        return;
    current_ = number;
    emit selected(number);
}

void RangeGrid::on_double_tap(int index)
{
    const int number = page_start_ + index;
    if (number < 1 || number > count_)
        return;
    current_ = number;
    // Checks are reapplied from current_ before activated is emitted.
    remark();
    emit activated(number);
}

void RangeGrid::on_band(int index)
{
    if (index < 0 || index >= bands_.size())
        return;
    // Band taps refill directly. The key's page entry is updated inside fill_page.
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
        const int number = *current_ + step;
        if (number >= 1 && number <= count_) {
            current_ = number;
            remark();
            emit selected(number);
        }
    }
    // The event is accepted even when nothing moved, so it does not scroll a parent.
    event->accept();
}

QSize RangeGrid::minimumSizeHint() const
{
    // The height includes the strip only while bands exist. compute calls updateGeometry when that
    // changes.
    const int band = bands_.isEmpty() ? 0 : BAND_H + 6;
    // Width is two comfortable columns, one 5 px gap and 12 px of margins. Height is three floor
    // rows, two 5 px gaps, the strip and the 6 px bottom margin.
    return {2 * metrics_.min_w + 5 + 12, 3 * FLOOR_H + 2 * 5 + band + 0 + 6};
}

void RangeGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // keep_page is true, so a resize keeps the reader on its page when it still lies inside a
    // band.
    recompute(true);
}

void RangeGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    recompute(true);
}

// ---------------------------------------------------------------------------
// Verse reader

namespace {

// A plain-text label that draws as QLabel does (lines on whole pixels, left
// or right aligned from the top) but keeps its shaped lines between paints:
// a re-centring scroll repaints every visible row, and shaping each verse
// and verse number again was a large part of a verse change.
class ShapedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The background check runs after the base handling, so it sees the palette the style sheet
    // has just applied.
    bool event(QEvent* event) override
    {
        const bool done = QLabel::event(event);
        if (event->type() == QEvent::Polish)
            refresh_background();
        return done;
    }

    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            refresh_background();
    }

    void paintEvent(QPaintEvent* event) override
    {
        const Qt::Alignment align = alignment();
        // Any case the cached path does not reproduce falls back to QLabel's own drawing: margins,
        // indent, frames, a disabled look, buddies, rich text, tabs, or any other alignment.
        if (margin() != 0 || indent() > 0 || frameWidth() != 0 || frameShape() != QFrame::NoFrame
            || !isEnabled() || buddy() || textFormat() == Qt::RichText
            || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
            || text().contains(QLatin1Char('\t'))
            || (align != (Qt::AlignLeft | Qt::AlignTop) && align != (Qt::AlignRight | Qt::AlignTop))) {
            QLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        // The layout is reshaped only when the text, font, width or wrap mode has changed.
        // Otherwise the lines from the last paint are reused.
        if (!shaped_ || shaped_text_ != text() || shaped_font_ != font() || shaped_width_ != area.width()
            || shaped_wrap_ != wordWrap())
            shape(area.width());
        if (shaped_->lineCount() == 0)
            return;
        QPainter painter(this);
        // Draws with the foreground brush of the current palette and keeps the painter's pen
        // width.
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        const bool right = align & Qt::AlignRight;
        const qreal left = right ? area.width() - shaped_bounds_.width() : 0;
        // Clipping is set only when the shaped text spills past the contents rectangle.
        if (!QRectF(area).contains(QRectF(QPointF(area.x() + left, area.y()), shaped_bounds_)))
            painter.setClipRect(area, Qt::IntersectClip);
        for (int i = 0; i < shaped_->lineCount(); ++i) {
            const QTextLine line = shaped_->lineAt(i);
            // Each line is placed on its own when right-aligned, so a short last line ends flush
            // at the right edge.
            const qreal x = right ? area.width() - line.horizontalAdvance() : 0;
            line.draw(&painter, QPointF(area.x() + x, area.y()));
        }
    }

private:
    // The sheet gives the verse labels a transparent background, which Qt
    // would still paint through the style for every label of every visible
    // row; the row beneath already shows through, so that painting is
    // skipped while the background stays fully transparent.
    void refresh_background()
    {
        // Counts as clear only for a solid, fully transparent brush on a label that does not
        // auto-fill. The attribute is written only when its value changes.
        const QBrush brush = palette().brush(backgroundRole());
        const bool clear = brush.style() == Qt::SolidPattern && brush.color().alpha() == 0
                           && !autoFillBackground();
        if (testAttribute(Qt::WA_NoSystemBackground) != clear)
            setAttribute(Qt::WA_NoSystemBackground, clear);
    }

    void shape(int width)
    {
        shaped_text_ = text();
        shaped_font_ = font();
        shaped_width_ = width;
        shaped_wrap_ = wordWrap();
        QString shown = shaped_text_;
        // QTextLayout treats the text as one paragraph, so newlines become line separators that
        // still break the line.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        shaped_ = std::make_unique<QTextLayout>(shown, shaped_font_, this);
        shaped_->setCacheEnabled(true);
        QTextOption option(alignment());
        option.setWrapMode(shaped_wrap_ ? QTextOption::WordWrap : QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        // Unwrapped lines keep trailing spaces in their width.
        if (!shaped_wrap_)
            option.setFlags(QTextOption::IncludeTrailingSpaces);
        shaped_->setTextOption(option);
        // Without wrap, lines get a very large width so none break.
        const qreal line_width = shaped_wrap_ ? qMax<qreal>(0, width) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(shaped_font_, this).leading();
        qreal height = -leading;
        qreal widest = 0;
        shaped_->beginLayout();
        for (QTextLine line = shaped_->createLine(); line.isValid(); line = shaped_->createLine()) {
            line.setLineWidth(line_width);
            height = qCeil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = qMax(widest, line.naturalTextWidth());
        }
        shaped_->endLayout();
        // The widest natural line and the total height, which paintEvent uses for right alignment
        // and clipping.
        shaped_bounds_ = QSizeF(widest, height);
    }

    QString shaped_text_;
    QFont shaped_font_;
    int shaped_width_ = -1;
    bool shaped_wrap_ = false;
    QSizeF shaped_bounds_;
    std::unique_ptr<QTextLayout> shaped_;
};

// The verse text: a word-wrapped label that remembers its height for the
// last few widths and its size hints. A change of verse re-polishes two
// rows, and the reader's layout then asks every row of the chapter for its
// height again; a plain label would lay out each verse's text anew, some
// 60 ms for 176 verses. The answers depend only on the text, the font and
// the margins, which are all part of the key, so a restyle that changes the
// font still measures.
class VerseText : public ShapedLabel {
public:
    using ShapedLabel::ShapedLabel;

    int heightForWidth(int width) const override
    {
        refresh_key();
        // The widths form a small list of width/height pairs searched in order. When it is full,
        // the oldest is dropped.
        for (const QPair<int, int>& known : std::as_const(heights_)) {
            if (known.first == width)
                return known.second;
        }
        const int height = QLabel::heightForWidth(width);
        if (heights_.size() >= MAX_WIDTHS)
            heights_.removeFirst();
        heights_.append({width, height});
        return height;
    }

    QSize sizeHint() const override
    {
        refresh_key();
        if (!size_hint_.isValid())
            size_hint_ = QLabel::sizeHint();
        return size_hint_;
    }

    QSize minimumSizeHint() const override
    {
        refresh_key();
        if (!minimum_size_hint_.isValid())
            minimum_size_hint_ = QLabel::minimumSizeHint();
        return minimum_size_hint_;
    }

private:
    // Everything the cached answers depend on: text, font, contents margins, margin and indent.
    struct Key {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool operator==(const Key& o) const
        {
            return margin == o.margin && indent == o.indent && margins == o.margins && text == o.text
                && font == o.font;
        }
    };

    // Any change to the key discards every cached height and both size hints together.
    void refresh_key() const
    {
        const Key key{text(), font(), contentsMargins(), margin(), indent()};
        if (key == key_)
            return;
        key_ = key;
        heights_.clear();
        size_hint_ = QSize();
        minimum_size_hint_ = QSize();
    }

    static constexpr int MAX_WIDTHS = 4;
    // Mutable because the caches are filled from const overrides.
    mutable Key key_;
    mutable QList<QPair<int, int>> heights_;
    mutable QSize size_hint_;
    mutable QSize minimum_size_hint_;
};

} // namespace

VerseRow::VerseRow(QWidget* parent)
    : QFrame(parent), number_label_(new ShapedLabel(this)), text_label_(new VerseText(this))
{
    setObjectName(QStringLiteral("verseRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 12, 7);
    row->setSpacing(12);
    number_label_->setObjectName(QStringLiteral("verseNumber"));
    number_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    text_label_->setObjectName(QStringLiteral("verseText"));
    text_label_->setWordWrap(true);
    text_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_label_->setTextInteractionFlags(Qt::NoTextInteraction);
    text_label_->setMinimumWidth(40);
    // The text takes its width from the row, never from its own size hint.
    text_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    row->addWidget(number_label_, 0, Qt::AlignTop);
    row->addWidget(text_label_, 1);
    // A row never demands the width of its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    // Each of the three starts at "false", so a first set_active(false) skips the re-polish.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(number_label_),
                            static_cast<QWidget*>(text_label_)})
        widget->setProperty(ACTIVE, bool_text(false));
}

void VerseRow::set_verse(int number, const QString& text, int number_width)
{
    number_ = number;
    number_label_->setText(QString::number(number));
    // Fixing the width makes every row's number column the same, so the texts line up.
    number_label_->setFixedWidth(number_width);
    text_label_->setText(text);
}

void VerseRow::set_active(bool active)
{
    const QString value = bool_text(active);
    set_active_property(this, value);
    set_active_property(number_label_, value);
    set_active_property(text_label_, value);
}

void VerseRow::mouseReleaseEvent(QMouseEvent* event)
{
    // clicked is emitted only if the left button is released inside the row, so a press that
    // slides off does not select.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(number_);
    QFrame::mouseReleaseEvent(event);
}

void VerseRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit activated(number_);
}

// A title row above a body made of the scroll area and a rail of up and down arrows. The rows live
// in host_ inside the scroll area.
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
    // The scroll area's own size hint ignores its content, so a long chapter does not widen or
    // heighten the reader.
    scroll_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    host_->setObjectName(QStringLiteral("readerHost"));
    // A word-wrapped label reports one word per line as its minimum height,
    // which would make the host far taller than its rows and let the passage
    // scroll into blank space. The host's height comes from its height for
    // the viewport's width instead.
    host_->setMinimumHeight(1);
    host_layout_->setContentsMargins(6, 6, 6, 6);
    host_layout_->setSpacing(3);
    // The initial stretch is removed by rebuild_rows, which appends a new one after the rows so
    // they pack at the top.
    host_layout_->addStretch(1);
    scroll_->setWidget(host_);
    _enable_drag_scroll(scroll_);
    body->addWidget(scroll_, 1);

    auto* rail = new QVBoxLayout;
    rail->setContentsMargins(0, 6, 6, 6);
    rail->setSpacing(6);
    for (QPushButton* arrow : {up, down}) {
        arrow->setObjectName(QStringLiteral("arrowButton"));
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        arrow->setFixedWidth(int(52 * scale_));
        // A held arrow emits stepped repeatedly: first after 500 ms, then every 180 ms.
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

// The previous header is taken out of the row and left without a parent, so the reader no longer
// deletes it. The new one is reparented to the reader and shown.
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
    // Shared data answers at once. Otherwise the sizes are compared, and only equal sizes lead to
    // a full comparison.
    const bool same = verses.isSharedWith(verses_)
                      || (verses.size() == verse_count_ && verses == verses_);
    verses_ = verses;
    verse_count_ = int(verses.size());
    // Rows are rebuilt only for different verses. The current verse is always reapplied and
    // centred, so setting the same chapter with a new current only moves the mark.
    if (!same)
        rebuild_rows();
    set_current(current, true);
}

VerseRow* VerseReader::pooled_row(int index)
{
    // Rows are pooled by position and never deleted. Each is wired to the reader once, at
    // creation.
    while (rows_.size() <= index) {
        auto* row = new VerseRow(host_);
        row->hide();
        connect(row, &VerseRow::clicked, this, &VerseReader::on_row_clicked);
        connect(row, &VerseRow::activated, this, &VerseReader::on_row_activated);
        rows_.append(row);
    }
    return rows_[index];
}

// "000" measured in the font the style sheet gives the verse numbers (larger
// and bold), not in the reader's own: measured in the reader's font, three
// digits were cut off on the left.
int VerseReader::number_width()
{
    // pooled_row(0) creates a row if none exists, so the width can be measured before any chapter
    // is loaded.
    QLabel* label = pooled_row(0)->number_label();
    label->ensurePolished();
    const int styled = label->fontMetrics().horizontalAdvance(QStringLiteral("000"));
    // The larger of the styled and the reader's width for "000", plus 4 px.
    return qMax(styled, fontMetrics().horizontalAdvance(QStringLiteral("000"))) + 4;
}

// The style sheet reaches the rows only once the reader sits in the window,
// so the number column is measured again when the reader is shown or
// restyled.
void VerseReader::refresh_number_width()
{
    const int width = number_width();
    // Rows are touched only when the width really changed.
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
    // A style or font change can alter the number font, so the column is measured again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        refresh_number_width();
}

void VerseReader::rebuild_rows()
{
    number_width_ = number_width();
    const int number_width = number_width_;
    // Layout items are dropped without hiding. Rows beyond the new verse count are hidden below,
    // and the rest are shown again.
    take_all(host_layout_, false);
    row_by_number_.clear();
    // Pooled rows may now hold different verses, so the old active pointer is dropped and every
    // reused row is reset to inactive.
    active_ = nullptr;

    int i = 0;
    for (auto it = verses_.cbegin(); it != verses_.cend(); ++it, ++i) {
        VerseRow* row = pooled_row(i);
        row->set_verse(it.key(), it.value(), number_width);
        row->set_active(false);
        host_layout_->addWidget(row);
        row->show();
        // Maps verse numbers to rows for mark and centre. A verse missing from the map has no row.
        row_by_number_.insert(it.key(), row);
    }
    for (int j = i; j < rows_.size(); ++j)
        rows_[j]->hide();
    host_layout_->addStretch(1);
}

void VerseReader::set_current(std::optional<int> verse, bool centre_on_it)
{
    current_ = verse;
    mark();
    if (centre_on_it && verse)
        schedule_centre();
}

// Restyles only the row that loses the box and the one that gains it.
void VerseReader::mark()
{
    // A current verse absent from the chapter yields no row, so the previous mark is simply
    // removed.
    VerseRow* row = current_ ? row_by_number_.value(*current_) : nullptr;
    if (row == active_)
        return;
    if (active_)
        active_->set_active(false);
    if (row)
        row->set_active(true);
    active_ = row;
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
    // Positions the rows now, so row->y() below is current.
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
    // A row shorter than the viewport is centred. A taller one is shown from its top with 6 px
    // above it. Example: viewport 300, row at 500 of height 60 gives 500 + 30 - 150 = 380. A 400
    // px row at 500 gives 494.
    const int target = height >= viewport ? top - 6 : top + height / 2 - viewport / 2;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The value is clamped to the bar's range, so rows near either end scroll only as far as
    // possible.
    bar->setValue(qBound(bar->minimum(), target, bar->maximum()));
}

void VerseReader::on_row_clicked(int number)
{
    // A tap marks the row and emits selected but does not scroll.
    current_ = number;
    mark();
    emit selected(number);
}

void VerseReader::on_row_activated(int number)
{
    current_ = number;
    mark();
    emit activated(number);
}

QSize VerseReader::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // Width is MIN_CHARS average characters, the number column, the rail and 56 scaled pixels.
    // Height is MIN_ROWS rows of three lines plus 16 scaled pixels each, plus 40 scaled pixels.
    const int text_width = fm.averageCharWidth() * MIN_CHARS;
    const int number_width = fm.horizontalAdvance(QStringLiteral("000")) + 4;
    const int rail = up->width() > 0 ? up->width() : int(52 * scale_);
    const int width = int(number_width + text_width + rail + 56 * scale_);
    const int row_height = 3 * fm.lineSpacing() + int(16 * scale_);
    const int height = int(MIN_ROWS * row_height + 40 * scale_);
    return {width, height};
}

void VerseReader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize moves the rows, so the current verse is centred again after the layout settles.
    schedule_centre();
}

// ---------------------------------------------------------------------------
// Stage tabs and selector block

StageTabs::StageTabs(const StageList& stages, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    group_->setExclusive(true);
    for (int i = 0; i < stages.size(); ++i) {
        const QString key = stages[i].first;
        titles_.insert(key, stages[i].second);
        auto* tab = new QPushButton(stages[i].second, this);
        tab->setObjectName(QStringLiteral("stageTab"));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        // Each tab reports its key. Tabs use the clicked signal, while the group only keeps one
        // checked.
        connect(tab, &QPushButton::clicked, this, [this, key] { on_pick(key); });
        group_->addButton(tab, i);
        row->addWidget(tab, 1);
        keys_.append(key);
        tabs_.insert(key, tab);
    }
    // The first stage starts as current, without emitting picked.
    if (!keys_.isEmpty())
        set_current(keys_.first());
}

void StageTabs::set_current(const QString& key)
{
    // An unknown key is ignored. Otherwise exactly the tab for key is checked.
    if (!tabs_.contains(key))
        return;
    current_ = key;
    for (const QString& k : keys_)
        set_checked(tabs_.value(k), k == key);
}

void StageTabs::on_pick(const QString& key)
{
    QPushButton* tab = tabs_.value(key);
    // A disabled tab is ignored. Otherwise the tab becomes current before picked is emitted.
    if (!tab || !tab->isEnabled())
        return;
    set_current(key);
    emit picked(key);
}

void StageTabs::set_value(const QString& key, const QString& value)
{
    QPushButton* tab = tabs_.value(key);
    if (!tab)
        return;
    // The stage title falls back to the key itself. A non-empty value is appended after a dot, as
    // in "title  ·  value".
    const QString stage_title = titles_.value(key, key);
    tab->setText(value.isEmpty() ? stage_title : stage_title + QStringLiteral("  ·  ") + value);
}

void StageTabs::set_titles(const StageList& stages)
{
    titles_.clear();
    for (const auto& stage : stages)
        titles_.insert(stage.first, stage.second);
    // Every tab is reset to its bare title, dropping any value added by set_value. Keys missing
    // from the new list show the key as their text.
    for (const QString& key : keys_)
        tabs_.value(key)->setText(titles_.value(key, key));
}

void StageTabs::set_reachable(const QString& key, bool reachable)
{
    if (QPushButton* tab = tabs_.value(key))
        tab->setEnabled(reachable);
}

SelectorBlock::SelectorBlock(const StageList& stages, const QList<QWidget*>& pages, QWidget* parent)
    : QWidget(parent), tabs(new StageTabs(stages, this)), stack_(new QStackedWidget(this))
{
    // Pages are matched to stages by position: the page at index i belongs to stage i.
    for (const auto& stage : stages)
        keys_.append(stage.first);
    connect(tabs, &StageTabs::picked, this, &SelectorBlock::show_stage);
    for (QWidget* page : pages)
        stack_->addWidget(page);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(tabs, 0);
    column->addWidget(stack_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SelectorBlock::show_stage(const QString& key)
{
    const int index = int(keys_.indexOf(key));
    if (index < 0)
        return;
    // Nothing happens when the stage is already shown, so stage_changed is emitted only on a real
    // change.
    if (stack_->currentIndex() == index && tabs->current() == key)
        return;
    stack_->setCurrentIndex(index);
    tabs->set_current(key);
    emit stage_changed(key);
}

QString SelectorBlock::stage() const
{
    const int index = stack_->currentIndex();
    // An empty stack or an index past the stage keys yields an empty text.
    return index >= 0 && index < keys_.size() ? keys_[index] : QString();
}

// ---------------------------------------------------------------------------
// Segmented control

SegmentedControl::SegmentedControl(const StageList& options, const QString& current, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    group_->setExclusive(true);
    set_options(options, current);
}

void SegmentedControl::set_options(const StageList& options, const QString& current)
{
    // Old buttons are removed from the group and deleted, then take_all drops any items left in
    // the layout.
    for (QPushButton* button : std::as_const(buttons_)) {
        group_->removeButton(button);
        delete button;
    }
    take_all(layout_, false);
    buttons_.clear();
    keys_.clear();

    for (int i = 0; i < options.size(); ++i) {
        const QString key = options[i].first;
        auto* button = new QPushButton(options[i].second, this);
        button->setObjectName(QStringLiteral("segButton"));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // A click makes the option current and emits changed, even when it already was current.
        connect(button, &QPushButton::clicked, this, [this, key] {
            set_current(key);
            emit changed(key);
        });
        group_->addButton(button, i);
        buttons_.insert(key, button);
        keys_.append(key);
        layout_->addWidget(button);
        button->show();
    }
    // An empty current falls back to the first option, or to no selection when there are no
    // options.
    if (!current.isEmpty())
        set_current(current);
    else
        set_current(keys_.isEmpty() ? QString() : keys_.first());
}

void SegmentedControl::set_current(const QString& key)
{
    current_ = key;
    // A key matching no option leaves every button unchecked while current_ still holds it.
    for (const QString& k : std::as_const(keys_))
        set_checked(buttons_.value(k), k == key);
}

// ---------------------------------------------------------------------------
// History strip

HistoryStrip::HistoryStrip(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    layout_->addStretch(1);
    // The strip never asks for width and keeps its natural height.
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
    // The same re-entry guard as the grids. Creating and showing chips can resize the strip, and
    // resizeEvent calls rebuild.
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

    // The width budget falls back to 900 before the strip is sized and is never below 120.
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
        // Each chip also takes 6 px of spacing. Example: budget 300 and chips 100, 120, 90 give
        // 106, then 226 ≤ 300 (used 232), then 322 > 300, so the third chip and any after it are
        // dropped.
        used += w + 6;
        // The ids are copied out so the lambda holds its own values.
        const int book = item.book_id, chapter = item.chapter, verse = item.verse;
        connect(chip, &QPushButton::clicked, this, [this, book, chapter, verse] {
            emit picked(book, chapter, verse);
        });
        layout_->addWidget(chip);
        chip->show();
        chips_.append(chip);
    }
    layout_->addStretch(1);
}

void HistoryStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only width changes of more than 40 px rebuild, because each rebuild recreates every chip.
    if (std::abs(event->size().width() - event->oldSize().width()) > 40)
        rebuild();
}

// ---------------------------------------------------------------------------
// Translation bar

namespace {

// The item whose data is `code` (the empty text for none), else the first.
void select_code(QComboBox* combo, const QString& code)
{
    // A code not found selects the first item. For the bottom list that is the "none" item.
    const int index = combo->findData(code);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

TranslationBar::TranslationBar(QWidget* parent)
    : QWidget(parent), top(new QComboBox(this)), bottom(new QComboBox(this)),
      swap_btn(new QPushButton(QStringLiteral("⇅"), this))
{
    for (QComboBox* combo : {top, bottom}) {
        combo->setObjectName(QStringLiteral("translationPick"));
        combo->setFocusPolicy(Qt::NoFocus);
        connect(combo, &QComboBox::currentIndexChanged, this, &TranslationBar::report);
    }
    swap_btn->setObjectName(QStringLiteral("swapButton"));
    swap_btn->setFocusPolicy(Qt::NoFocus);
    connect(swap_btn, &QPushButton::clicked, this, &TranslationBar::swap);

    // Adding the first item changes the current index, which would otherwise reach report and emit
    // changed.
    loading_ = true;
    bottom->addItem(QStringLiteral("—"), QString());
    loading_ = false;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(top, 1);
    row->addWidget(swap_btn, 0);
    row->addWidget(bottom, 1);
}

void TranslationBar::set_translations(const QList<Translation>& translations, const QString& top_code,
                                      const QString& bottom_code, const QString& none_label)
{
    loading_ = true;
    // No changed signal is emitted while the lists are refilled and the codes selected, and the
    // scope guard lowers the flag again on return.
    const auto done = qScopeGuard([this] { loading_ = false; });
    top->clear();
    bottom->clear();
    // The "none" entry always comes first, with empty data, so pair() reports an empty bottom code
    // for it.
    bottom->addItem(none_label, QString());
    for (const Translation& t : translations) {
        const QString text = t.lang.toUpper() + QStringLiteral("  ·  ") + t.name;
        top->addItem(text, t.code);
        bottom->addItem(text, t.code);
    }
    select_code(top, top_code);
    select_code(bottom, bottom_code);
}

QPair<QString, QString> TranslationBar::pair() const
{
    return {top->currentData().toString(), bottom->currentData().toString()};
}

void TranslationBar::report()
{
    // Choices made programmatically are not reported as the user's.
    if (loading_)
        return;
    const QPair<QString, QString> codes = pair();
    emit changed(codes.first, codes.second);
}

void TranslationBar::swap()
{
    const QPair<QString, QString> codes = pair();
    if (codes.second.isEmpty())
        return;  // "none" cannot go on top
    // Both selections change under loading_, so exactly one changed is reported afterwards.
    // Example: top A and bottom B become top B and bottom A, and changed(B, A) is emitted.
    loading_ = true;
    select_code(top, codes.second);
    select_code(bottom, codes.first);
    loading_ = false;
    report();
}

} // namespace versalume
