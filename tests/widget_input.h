#pragma once

// Operator input for widget tests: taps, double taps and wheel turns that go
// through the window, so Qt finds the widget under the point as it would for
// a finger or a mouse. Also the 66 books of the book table as `Book` values.

#include "booktable.h"
#include "library.h"

#include <QApplication>
#include <QList>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace versalume::testing {

inline QPoint in_window(QWidget* widget, QPoint pos)
{
    if (pos.isNull())
        pos = widget->rect().center();
    return widget->mapTo(widget->window(), pos);
}

inline void tap(QWidget* widget, QPoint pos = {})
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, in_window(widget, pos));
}

// Press, release, press (delivered as a double click), release.
inline void double_tap(QWidget* widget, QPoint pos = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseDClick(widget->window()->windowHandle(), button, {}, in_window(widget, pos));
}

// One wheel notch over `widget`, delivered as the window system would (so a
// child passes it on to its parents); delta > 0 turns away from the user.
// Returns whether some widget accepted it.
inline bool wheel(QWidget* widget, int delta, QPoint pos = {})
{
    if (pos.isNull())
        pos = widget->rect().center();
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent would mark it synthetic, and Qt passes only window-system
    // wheel events on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
    return event.isAccepted();
}

// A finger pressed on `widget` and held still for `ms`, then lifted.
inline void press_and_hold(QWidget* widget, int ms)
{
    QWindow* window = widget->window()->windowHandle();
    const QPoint at = in_window(widget, {});
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::qWait(ms);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

inline QList<Book> table_books()
{
    QList<Book> books;
    for (const BookRow& row : BOOKS) {
        Book book;
        book.id = row.id;
        book.osis = QString::fromUtf8(row.osis);
        book.name_en = row.english_name();
        book.name_ro = row.romanian_name();
        book.ordinal = row.ordinal;
        book.abbr_en = row.english_stem();
        book.abbr_ro = row.romanian_stem();
        book.testament = QString::fromUtf8(row.testament);
        books.append(book);
    }
    return books;
}

// Shows a widget at a fixed size on the offscreen platform and waits for it.
inline bool show_fixed(QWidget* widget, int width, int height)
{
    widget->setFixedSize(width, height);
    widget->show();
    const bool exposed = QTest::qWaitForWindowExposed(widget);
    QCoreApplication::processEvents();
    return exposed;
}

} // namespace versalume::testing
