#include "stage_tabs.h"
#include "sizing.h"

#include <QButtonGroup>
#include <QHBoxLayout>

namespace versalume {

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
        connect(tab, &QPushButton::clicked, this, [this, key] { on_pick(key); });
        group_->addButton(tab, i);
        row->addWidget(tab, 1);
        keys_.append(key);
        tabs_.insert(key, tab);
    }
    if (!keys_.isEmpty())
        set_current(keys_.first());
}

void StageTabs::set_current(const QString& key)
{
    if (!tabs_.contains(key))
        return;
    current_ = key;
    for (const QString& k : keys_)
        set_checked(tabs_.value(k), k == key);
}

void StageTabs::on_pick(const QString& key)
{
    QPushButton* tab = tabs_.value(key);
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
    const QString stage_title = titles_.value(key, key);
    tab->setText(value.isEmpty() ? stage_title : stage_title + QStringLiteral("  ·  ") + value);
}

void StageTabs::set_titles(const StageList& stages)
{
    titles_.clear();
    for (const auto& stage : stages)
        titles_.insert(stage.first, stage.second);
    for (const QString& key : keys_)
        tabs_.value(key)->setText(titles_.value(key, key));
}

void StageTabs::set_reachable(const QString& key, bool reachable)
{
    if (QPushButton* tab = tabs_.value(key))
        tab->setEnabled(reachable);
}

} // namespace versalume
