/*
 * Shows one checkable push button per stage in an exclusive group, keyed by a stage string and
 * laid out with equal stretch. StageTabs keeps the key order in keys_ and maps each key to its tab
 * and its title. A click goes through on_pick, which ignores disabled tabs, makes the tab current
 * and emits picked. set_value adds a chosen value to a tab's text, while StageTab still sizes
 * itself by its title alone and paints whatever text it has, elided to fit.
 */
#include "stage_tabs.h"
#include "sizing.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace versalume {

StageTab::StageTab(const QString& title, QWidget* parent) : QPushButton(title, parent), title_(title) {}

void StageTab::set_title(const QString& title)
{
    // sizeHint reads title_, so updateGeometry makes the layout ask for the new size.
    title_ = title;
    updateGeometry();
}

QString StageTab::shown_text() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // This is the style's contents rectangle, so the button's padding and frame are not counted as
    // room for text.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A pixel to spare: the elided text's advance is fractional, and rounded
    // up it could pass the contents by one pixel and lose a glyph's edge.
    return fontMetrics().elidedText(text(), Qt::ElideRight, area.width() - 1);
}

// The size of a push button showing the title alone.
QSize StageTab::sizeHint() const
{
    // Polishing first lets the style sheet's font and padding take part in the measurement.
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    // Measuring title_ instead of text() keeps a value added by set_value from widening the tab.
    option.text = title_;
    const QFontMetrics fm = fontMetrics();
    const QSize text(fm.size(Qt::TextShowMnemonic, title_).width(), qMax(fm.height(), 14));
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
}

QSize StageTab::minimumSizeHint() const
{
    // With the minimum equal to the hint, the layout cannot squeeze a tab below the room its title
    // needs.
    return sizeHint();
}

void StageTab::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the painted copy is elided; text() keeps the full string.
    option.text = shown_text();
    painter.drawControl(QStyle::CE_PushButton, option);
}

StageTabs::StageTabs(const StageList& stages, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    group_->setExclusive(true);
    // The index i becomes the tab's id in the button group, so ids follow display order.
    for (int i = 0; i < stages.size(); ++i) {
        const QString key = stages[i].first;
        titles_.insert(key, stages[i].second);
        auto* tab = new StageTab(stages[i].second, this);
        tab->setObjectName(QStringLiteral("stageTab"));
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        connect(tab, &QPushButton::clicked, this, [this, key] { on_pick(key); });
        group_->addButton(tab, i);
        row->addWidget(tab, 1);
        keys_.append(key);
        tabs_.insert(key, tab);
    }
    // The first stage starts as current; an empty list leaves current_ empty.
    if (!keys_.isEmpty())
        set_current(keys_.first());
}

void StageTabs::set_current(const QString& key)
{
    // An unknown key changes nothing, and the current stage stays as it was.
    if (!tabs_.contains(key))
        return;
    current_ = key;
    for (const QString& k : keys_)
        set_checked(tabs_.value(k), k == key);
}

void StageTabs::on_pick(const QString& key)
{
    StageTab* tab = tabs_.value(key);
    // A null tab means the key is unknown.
    if (!tab || !tab->isEnabled())
        return;
    set_current(key);
    emit picked(key);
}

void StageTabs::set_value(const QString& key, const QString& value)
{
    StageTab* tab = tabs_.value(key);
    if (!tab)
        return;
    // A missing title falls back to the key itself. With the title "Book" and the value "John",
    // the tab reads "Book  ·  John"; an empty value shows "Book" alone.
    const QString stage_title = titles_.value(key, key);
    tab->setText(value.isEmpty() ? stage_title : stage_title + QStringLiteral("  ·  ") + value);
}

void StageTabs::set_titles(const StageList& stages)
{
    titles_.clear();
    for (const auto& stage : stages)
        titles_.insert(stage.first, stage.second);
    // Each key in keys_ has a tab, because the constructor fills both together. Resetting the text
    // drops any value that set_value had added.
    for (const QString& key : keys_) {
        tabs_.value(key)->set_title(titles_.value(key, key));
        tabs_.value(key)->setText(titles_.value(key, key));
    }
}

void StageTabs::set_reachable(const QString& key, bool reachable)
{
    // An unknown key is ignored.
    if (StageTab* tab = tabs_.value(key))
        tab->setEnabled(reachable);
}

} // namespace versalume
