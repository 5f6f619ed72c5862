/*
 * Pairs StageTabs with a QStackedWidget: the i-th page belongs to the i-th stage, matched by
 * position in keys_. A tab pick and a call from code both go through show_stage, which switches
 * the page, marks the tab and announces the change.
 */
#include "selector_block.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace versalume {

SelectorBlock::SelectorBlock(const StageList& stages, const QList<QWidget*>& pages, QWidget* parent)
    : QWidget(parent), tabs(new StageTabs(stages, this)), stack_(new QStackedWidget(this))
{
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
    // A key not among the stages is ignored.
    const int index = int(keys_.indexOf(key));
    if (index < 0)
        return;
    // Already showing this stage, so stage_changed fires only on a real change.
    if (stack_->currentIndex() == index && tabs->current() == key)
        return;
    stack_->setCurrentIndex(index);
    tabs->set_current(key);
    emit stage_changed(key);
}

QString SelectorBlock::stage() const
{
    const int index = stack_->currentIndex();
    // Empty when the stack has no page, or shows a page past the last stage.
    return index >= 0 && index < keys_.size() ? keys_[index] : QString();
}

} // namespace versalume
