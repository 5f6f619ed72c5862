/*
 * Builds a row of checkable buttons, one per key and label pair of a StageList, held in an
 * exclusive QButtonGroup, and keeps current_ and the checked button in step. set_options rebuilds
 * the whole row, while set_current only moves the check. A click sets the current key and then
 * emits changed; set_current called from code never emits.
 */
#include "segmented_control.h"
#include "sizing.h"

#include <QButtonGroup>
#include <QHBoxLayout>

namespace versalume {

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
    // The old buttons leave the group and are deleted; take_all with false then drops the layout's
    // leftover items without hiding anything.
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
        // The key is captured by value, so each button reports its own key even after the loop
        // moves on.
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
    // An empty current falls back to the first key; with no options at all, current_ becomes an
    // empty string.
    if (!current.isEmpty())
        set_current(current);
    else
        set_current(keys_.isEmpty() ? QString() : keys_.first());
}

void SegmentedControl::set_current(const QString& key)
{
    current_ = key;
    // A key not among keys_ leaves every button unchecked; set_checked lifts the group's
    // exclusivity for that uncheck.
    for (const QString& k : std::as_const(keys_))
        set_checked(buttons_.value(k), k == key);
}

} // namespace versalume
