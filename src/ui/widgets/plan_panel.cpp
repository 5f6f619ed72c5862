/*
 * Shows a ServicePlan as a scrolling column of checkable TapButton rows, each with a grip label,
 * above add, remove, edit and next buttons. sync adds row widgets up to the plan's count and never
 * deletes any, hides the extras and re-labels, re-checks and re-styles each row by position; it
 * runs on every model change, on each tap and from set_texts. Dragging is driven by an event
 * filter on the grips: a press records dragging_ and drop_, each move recomputes drop_ and places
 * the indicator line, and the release calls end_drag, which asks the plan to move the row. Removal
 * goes to the plan directly; the other actions are emitted as signals.
 */
#include "plan_panel.h"

#include "service_plan.h"
#include "sizing.h"
#include "tap_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStyle>
#include <QVBoxLayout>

namespace versalume {

namespace {

QPushButton* plan_button(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    // The column is narrow on small screens: a long label is cut rather than
    // widening the window.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

} // namespace

// plan_ is a QPointer, so the null checks below also cover a plan that has been destroyed.
PlanPanel::PlanPanel(ServicePlan* plan, QWidget* parent) : QFrame(parent), plan_(plan)
{
    setObjectName(QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("columnHeader"));
    layout->addWidget(title_);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("planScroll"));
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setFocusPolicy(Qt::NoFocus);
    // host_ is created without a parent; setWidget reparents it into the scroll area.
    host_ = new QWidget;
    host_->setObjectName(QStringLiteral("planHost"));
    rows_ = new QVBoxLayout(host_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // The trailing stretch keeps the rows packed at the top; sync inserts each new row before it.
    rows_->addStretch(1);
    area_->setWidget(host_);
    // end_drag makes this call again after a grip press has ungrabbed the viewport's gesture.
    _enable_drag_scroll(area_);
    layout->addWidget(area_, 1);

    // The indicator is a child of host_ outside rows_, so place_indicator positions it by hand in
    // host coordinates over the rows.
    indicator_ = new QFrame(host_);
    indicator_->setObjectName(QStringLiteral("planDrop"));
    indicator_->setFixedHeight(4);
    indicator_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    add_ = plan_button("planButton", this);
    remove_ = plan_button("planButton", this);
    edit_ = plan_button("planButton", this);
    next_ = plan_button("planNextButton", this);
    buttons->addWidget(add_, 1);
    buttons->addWidget(remove_, 1);
    buttons->addWidget(edit_, 1);
    // Kept so set_buttons_in_one_row can move the title and the next button into this row.
    buttons_ = buttons;
    layout->addLayout(buttons);
    layout->addWidget(next_);

    connect(add_, &QPushButton::clicked, this, &PlanPanel::add_requested);
    connect(edit_, &QPushButton::clicked, this, &PlanPanel::edit_requested);
    connect(next_, &QPushButton::clicked, this, &PlanPanel::next_requested);
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (plan_ && plan_->current() >= 0)
            plan_->remove(plan_->current());
    });

    // The plan is short: every change re-labels the rows, kept by position
    // so a row that reported a tap is never deleted under its own signal.
    if (plan_) {
        // Each structural or data change re-labels every row, since the rows are matched to the
        // plan only by position.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(plan_, signal, this, &PlanPanel::sync);
        connect(plan_, &QAbstractItemModel::rowsMoved, this, &PlanPanel::sync);
        connect(plan_, &QAbstractItemModel::modelReset, this, &PlanPanel::sync);
        connect(plan_, &QAbstractItemModel::dataChanged, this, &PlanPanel::sync);
        connect(plan_, &ServicePlan::current_changed, this, [this] {
            sync();
            show_current();
        });
    }
    set_texts({QStringLiteral("PLAN"), QStringLiteral("+"), QStringLiteral("−"), QStringLiteral("✎"),
               QStringLiteral("▶"), QString()});
}

void PlanPanel::set_texts(const Texts& texts)
{
    texts_ = texts;
    title_->setText(texts.title);
    add_->setText(texts.add);
    remove_->setText(texts.remove);
    edit_->setText(texts.edit);
    next_->setText(texts.next);
    // sync re-applies the unread tooltip from texts_.
    sync();
}

void PlanPanel::set_buttons_in_one_row(bool one_row)
{
    // In one row the title goes first in it too, leaving the items every
    // pixel of height.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // Each widget is taken out of both layouts first, so the call works from either arrangement
    // and repeating it never adds a widget twice.
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(next_)}) {
        outer->removeWidget(w);
        buttons_->removeWidget(w);
    }
    if (one_row) {
        buttons_->insertWidget(0, title_);
        // The next button gets stretch 3 against 1 for each of the three others.
        buttons_->addWidget(next_, 3);
    } else {
        outer->insertWidget(0, title_);
        outer->addWidget(next_);
    }
}

QWidget* PlanPanel::grip(int row) const
{
    return row >= 0 && row < grips_.size() ? grips_.at(row) : nullptr;
}

void PlanPanel::sync()
{
    const int n = plan_ ? plan_->count() : 0;
    // Rows are only ever added; a shorter plan hides the extras below, so every button and the row
    // index its lambdas captured stay valid.
    while (items_.size() < n) {
        const int row = static_cast<int>(items_.size());
        auto* line = new QWidget(host_);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto* item = new TapButton(line);
        item->setObjectName(QStringLiteral("planItem"));
        item->setFocusPolicy(Qt::NoFocus);
        item->setCheckable(true);
        item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The button's own toggling is not the plan's state: sync sets it.
        connect(item, &QPushButton::clicked, this, [this, row] {
            sync();
            emit picked(row);
        });
        connect(item, &TapButton::double_clicked, this, [this, row] { emit activated(row); });
        auto* grip = new QLabel(QStringLiteral("≡"), line);
        grip->setObjectName(QStringLiteral("planGrip"));
        grip->setAlignment(Qt::AlignCenter);
        grip->setCursor(Qt::SizeVerCursor);
        grip->installEventFilter(this);
        h->addWidget(item, 1);
        h->addWidget(grip);
        rows_->insertWidget(row, line);
        row_widgets_.append(line);
        items_.append(item);
        grips_.append(grip);
    }
    for (int row = 0; row < items_.size(); ++row) {
        row_widgets_.at(row)->setVisible(row < n);
        if (row >= n)
            continue;
        const bool readable = plan_->items().at(row).readable();
        TapButton* item = items_.at(row);
        item->setText(readable ? plan_->label(row) : QStringLiteral("⚠ ") + plan_->label(row));
        item->setChecked(row == plan_->current());
        item->setToolTip(readable ? QString() : texts_.unread);
        // The property is compared first so the unpolish and polish, which make the style sheet
        // read it again, run only when the flag changes.
        if (item->property("unread").toString() != bool_text(!readable)) {
            item->setProperty("unread", bool_text(!readable));
            item->style()->unpolish(item);
            item->style()->polish(item);
        }
    }
    remove_->setEnabled(plan_ && plan_->current() >= 0);
    // Next is enabled only while the plan reports a next row.
    next_->setEnabled(plan_ && plan_->next_row() >= 0);
}

void PlanPanel::show_current()
{
    if (plan_ && plan_->current() >= 0 && plan_->current() < row_widgets_.size())
        area_->ensureWidgetVisible(row_widgets_.at(plan_->current()), 0, 8);
}

// Where a row dropped at host y lands: before the first other row whose
// middle lies below y.
int PlanPanel::drop_row_at(int y) const
{
    // With rows 0, 1 and 2, row 0 held and y between the middles of rows 1 and 2, row 0 is
    // skipped, row 1 counts and row 2 stops the loop: the drop row is 1, counted in the plan
    // without the held row.
    int row = 0;
    for (int i = 0; i < plan_->count(); ++i) {
        if (i == dragging_)
            continue;
        const QRect r = row_widgets_.at(i)->geometry();
        if (y < r.center().y())
            break;
        ++row;
    }
    return row;
}

void PlanPanel::place_indicator()
{
    // The gap before the drop row's neighbour in the plan without the held row.
    QList<int> others;
    for (int i = 0; i < plan_->count(); ++i) {
        if (i != dragging_)
            others.append(i);
    }
    // drop_ indexes others: before that row the line sits in the middle of the spacing gap, past
    // the last row it sits below it, and with no other row it marks the held row's own top.
    int y = 0;
    if (others.isEmpty())
        y = row_widgets_.at(dragging_)->geometry().top();
    else if (drop_ < others.size())
        y = row_widgets_.at(others.at(drop_))->geometry().top() - rows_->spacing() / 2 - 2;
    else
        y = row_widgets_.at(others.last())->geometry().bottom() + rows_->spacing() / 2 - 1;
    indicator_->setGeometry(0, std::max(0, y), host_->width(), indicator_->height());
    indicator_->show();
    indicator_->raise();
}

void PlanPanel::end_drag(bool drop)
{
    const int from = dragging_;
    const int to = drop_;
    // The drag state is cleared before the move, since the move's model signals run sync while
    // this call is still running.
    dragging_ = -1;
    drop_ = -1;
    indicator_->hide();
    _enable_drag_scroll(area_);
    // A drop on the row's own index moves nothing.
    if (drop && plan_ && from >= 0 && to >= 0 && from != to)
        plan_->move(from, to);
}

bool PlanPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The cast serves only the lookup; any object that is not a grip gives -1 and falls through to
    // the base filter.
    const int row = static_cast<int>(grips_.indexOf(static_cast<QLabel*>(watched)));
    if (row < 0 || !plan_)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A grip of a hidden extra row, at or beyond the plan's count, starts no drag.
        if (mouse->button() != Qt::LeftButton || row >= plan_->count())
            break;
        // The finger on a grip moves the item, not the list.
        QScroller::scroller(area_->viewport())->stop();
        QScroller::ungrabGesture(area_->viewport());
        dragging_ = row;
        drop_ = row;
        place_indicator();
        // Consuming the press keeps the grip's mouse grab, so the following moves and the release
        // come back through this filter.
        return true;
    }
    case QEvent::MouseMove: {
        if (dragging_ < 0)
            break;
        // Row geometries are in host coordinates, so the finger's position is mapped there from
        // the grip.
        const QPoint at = grips_.at(row)->mapTo(host_, static_cast<QMouseEvent*>(event)->position().toPoint());
        drop_ = drop_row_at(at.y());
        place_indicator();
        // Dragging near the visible edge scrolls the column, keeping the finger's point in view
        // with a 24 px margin.
        area_->ensureVisible(at.x(), at.y(), 0, 24);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_ < 0)
            break;
        end_drag(true);
        return true;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace versalume
