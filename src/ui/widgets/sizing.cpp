#include "sizing.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLayout>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace versalume {

QString bool_text(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

void set_active_property(QWidget* widget, const QString& value)
{
    set_state_property(widget, ACTIVE, value);
}

void set_state_property(QWidget* widget, const char* name, const QString& value)
{
    if (widget->property(name).toString() == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void set_checked(QAbstractButton* button, bool on)
{
    if (button->isChecked() == on)
        return;
    QButtonGroup* group = button->group();
    if (!on && group && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else {
        button->setChecked(on);
    }
}

void take_all(QLayout* layout, bool hide_widgets)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (hide_widgets && item->widget())
            item->widget()->hide();
        delete item;
    }
}

int ceil_div(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

void after_restyle(QWidget* widget, QEvent* event, bool& pending, const std::function<void()>& work)
{
    if (event->type() != QEvent::StyleChange || pending)
        return;
    pending = true;
    QTimer::singleShot(0, widget, [&pending, work] {
        pending = false;
        work();
    });
}

// ---------------------------------------------------------------------------
// Sizing rules

int _fit(int available, int minimum, int spacing, int margins, int lo, int hi)
{
    const int usable = available - margins;
    if (usable <= 0)
        return lo;
    const int cell = minimum + spacing;
    const int n = cell > 0 ? (usable + spacing) / cell : hi;
    return qMax(lo, qMin(hi, n));
}

_Metrics::_Metrics(double scale, int base_min_w, int base_min_h, int base_max_h)
{
    const double s = qBound(0.75, scale, 2.0);
    min_w = int(base_min_w * s);
    min_h = int(base_min_h * s);
    max_h = int(base_max_h * s);
}

void _enable_drag_scroll(QScrollArea* area)
{
    if (!area || !area->viewport())
        return;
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

} // namespace versalume
