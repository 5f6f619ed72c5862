#include "book_grid.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

#include <optional>

namespace versalume {

BookGrid::BookGrid(double scale, QWidget* parent)
    : QWidget(parent), metrics_(scale, 70, 52, 68), group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)), ot_header_(new QLabel(QStringLiteral("VECHIUL TESTAMENT"), this)),
      nt_header_(new QLabel(QStringLiteral("NOUL TESTAMENT"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid_->setContentsMargins(6, 2, 8, 4);
    grid_->setSpacing(4);
    group_->setExclusive(true);
    for (QLabel* header : {ot_header_, nt_header_}) {
        header->setObjectName(QStringLiteral("gridHeader"));
        // Headers keep their natural height also when the button rows reach
        // their maximum and height is left over.
        header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        header->hide();
    }
    connect(group_, &QButtonGroup::idClicked, this, &BookGrid::on_tap);
}

void BookGrid::set_header_texts(const QString& ot, const QString& nt)
{
    ot_header_->setText(ot);
    nt_header_->setText(nt);
}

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

void BookGrid::relayout(bool force)
{
    if (books_.isEmpty() || busy_)
        return;
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    lay_out(force);
}

void BookGrid::set_scale(double scale)
{
    metrics_ = _Metrics(scale, 70, 52, 68);
    for (CodeButton* button : std::as_const(buttons_))
        button->setMaximumHeight(metrics_.max_h);
    updateGeometry();
    relayout(true);
}

// The tallest two-line code in the labels' styled fonts: a row lower than
// this puts the ordinal over the stem.
int BookGrid::code_height() const
{
    int tallest = FLOOR_H;
    for (const CodeButton* button : buttons_)
        tallest = qMax(tallest, button->sizeHint().height());
    return tallest;
}

int BookGrid::code_width() const
{
    int widest = FLOOR_W;
    for (const CodeButton* button : buttons_)
        widest = qMax(widest, button->sizeHint().width());
    return widest;
}

int BookGrid::column_count() const
{
    const int width = this->width() > 0 ? this->width() : 700;
    const int code = code_width();
    const int roomy = _fit(width, qMax(metrics_.min_w, code), 4, 14, 4, 14);
    const int target = qMax(ceil_div(39, OT_ROW_BUDGET), ceil_div(27, NT_ROW_BUDGET));
    const int hard_max = _fit(width, code, 4, 14, 4, 16);
    return qMax(4, qMin(qMax(roomy, target), hard_max));
}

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

void BookGrid::lay_out(bool force)
{
    const int cols = column_count();
    const LayoutKey key{cols, order_, int(books_.size())};
    if (!force && key_ && *key_ == key)
        return;
    cols_ = cols;
    key_ = key;

    take_all(grid_, true);
    // Bounds taken once: setting a stretch grows the layout's row count.
    const int old_rows = grid_->rowCount() + 3;
    const int old_cols = grid_->columnCount() + 3;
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
            grid_->addWidget(group.header, row, 0, 1, cols);
            group.header->show();
            grid_->setRowStretch(row, 0);
            ++row;
        }
        for (int i = 0; i < group.ids.size(); ++i) {
            CodeButton* button = buttons_.value(group.ids[i]);
            grid_->addWidget(button, row + i / cols, i % cols);
            button->show();
        }
        const int used = ceil_div(int(group.ids.size()), cols);
        for (int r = row; r < row + used; ++r)
            grid_->setRowStretch(r, 1);
        row += used;
    }
    for (int c = 0; c < cols; ++c)
        grid_->setColumnStretch(c, 1);
}

QSize BookGrid::minimumSizeHint() const
{
    if (books_.isEmpty())
        return QWidget::minimumSizeHint();
    // The rows at the least width's column count, the most the grid has at
    // any width it is given: the hint then depends on neither its width nor
    // its height, also before the first layout, when the width is unknown.
    const QPair<int, int> needed = rows_needed(MIN_COLUMNS);
    const int rows = needed.first;
    const int headers = needed.second;
    const int head = ot_header_->sizeHint().height();
    const int height = rows * code_height() + headers * head + (rows + headers - 1) * 4 + 2 + 4;
    // Eight columns of the widest code (Old Testament in 5 rows, New in 4):
    // one row more than the target of nine, a whole code width less that the
    // window must find beside the other panels on a small screen.
    const int width = MIN_COLUMNS * code_width() + (MIN_COLUMNS - 1) * 4 + 6 + 8;
    return {width, height};
}

void BookGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout(false);
}

void BookGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout(true);
}

// A new sheet brings new code sizes; the buttons are restyled after this
// grid, so the grid measures them once the event loop runs again.
void BookGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    after_restyle(this, event, restyle_pending_, [this] {
        updateGeometry();
        relayout(false);
    });
}

} // namespace versalume
