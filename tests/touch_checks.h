#pragma once

// What an operator must be able to rely on in any touch panel: no two
// buttons overlap, every button lies inside its panel, grid cells are no
// smaller than a fingertip, and every button shows its whole text.

#include "widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

namespace versalume::testing {

// The rectangle a push button draws its label in: its own rectangle less the
// style sheet's border and padding.
inline QRect content_rect(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

inline QString shown_text(const QPushButton* button)
{
    if (const auto* tab = qobject_cast<const StageTab*>(button))
        return tab->shown_text();
    return button->text();
}

inline QRect in_parent(const QWidget* widget, const QWidget* parent)
{
    return QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size());
}

inline QString describe(const QWidget* w, const QRect& r)
{
    const auto* button = qobject_cast<const QPushButton*>(w);
    return QStringLiteral("%1 '%2' at %3,%4 %5x%6")
        .arg(w->objectName(), button ? shown_text(button) : QString())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// A label's text whole inside the label and the label inside its button.
inline QString label_fault(const QLabel* label, const QPushButton* button)
{
    const QRect area = label->contentsRect();
    const QFontMetrics fm = label->fontMetrics();
    if (fm.horizontalAdvance(label->text()) > area.width() || fm.height() > area.height())
        return QStringLiteral("cut %1 '%2' (%3x%4 in %5x%6)")
            .arg(label->objectName(), label->text())
            .arg(fm.horizontalAdvance(label->text()))
            .arg(fm.height())
            .arg(area.width())
            .arg(area.height());
    if (!button->rect().contains(in_parent(label, button)))
        return QStringLiteral("%1 outside its button").arg(label->objectName());
    return QString();
}

// Every fault of the visible buttons of `grid`, one line each; empty when
// none overlaps, leaves the grid, is below the floor or cuts its text.
inline QStringList faults(QWidget* grid, QSize floor = QSize(FLOOR_W, FLOOR_H))
{
    QStringList found;
    QList<QPushButton*> buttons;
    for (QPushButton* button : grid->findChildren<QPushButton*>())
        if (button->isVisibleTo(grid))
            buttons << button;
    for (QPushButton* button : buttons) {
        const QRect r = in_parent(button, grid);
        if (!grid->rect().contains(r))
            found << QStringLiteral("outside the grid: ") + describe(button, r);
        if (button->objectName() == QLatin1String("numButton") || button->objectName() == QLatin1String("codeButton")) {
            if (r.width() < floor.width() || r.height() < floor.height())
                found << QStringLiteral("below the floor: ") + describe(button, r);
        }
        if (auto* code = qobject_cast<CodeButton*>(button)) {
            for (const QLabel* label : {code->ordinal_label(), code->stem_label()}) {
                const QString fault = label_fault(label, code);
                if (!fault.isEmpty())
                    found << fault + QStringLiteral(" of ") + describe(code, r);
            }
            if (in_parent(code->ordinal_label(), code).intersects(in_parent(code->stem_label(), code)))
                found << QStringLiteral("ordinal over the stem: ") + describe(code, r);
            continue;
        }
        const QString text = shown_text(button);
        if (text.isEmpty())
            continue;
        const QRect area = content_rect(button);
        const QSize need = button->fontMetrics().size(Qt::TextSingleLine, text);
        if (need.width() > area.width() || need.height() > area.height())
            found << QStringLiteral("text cut (%1x%2 in %3x%4): ")
                         .arg(need.width())
                         .arg(need.height())
                         .arg(area.width())
                         .arg(area.height())
                  + describe(button, r);
    }
    for (int i = 0; i < buttons.size(); ++i)
        for (int j = i + 1; j < buttons.size(); ++j) {
            const QRect a = in_parent(buttons[i], grid), b = in_parent(buttons[j], grid);
            if (a.intersects(b))
                found << QStringLiteral("overlap: ") + describe(buttons[i], a) + QStringLiteral(" / ")
                             + describe(buttons[j], b);
        }
    return found;
}

} // namespace versalume::testing
