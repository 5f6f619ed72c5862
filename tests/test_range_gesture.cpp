// Extending the ready verse to a passage by touch: press and hold a second
// verse on the verse grid or in the reader; the passage is then marked in
// both, and an ordinary tap or a drag is never taken for a hold.

#include "hold_detector.h"
#include "range_grid.h"
#include "verse_reader.h"
#include "widget_input.h"

#include <QScrollArea>
#include <QScroller>
#include <QSignalSpy>
#include <QtTest>

using namespace versalume;
using namespace versalume::testing;

namespace {

void hold(QWidget* widget)
{
    press_and_hold(widget, HoldDetector::HOLD_MS + 150);
}

bool in_range(QWidget* widget)
{
    return widget->property("range").toString() == QLatin1String("true");
}

QMap<int, QString> chapter(int count)
{
    QMap<int, QString> verses;
    for (int v = 1; v <= count; ++v)
        verses.insert(v, QStringLiteral("Verse %1 of the chapter.").arg(v));
    return verses;
}

// A chapter of `count` verses, the first current, on screen.
bool show_reader(VerseReader& reader, int height, int count)
{
    reader.resize(600, height);
    reader.set_chapter(QStringLiteral("Psalmi"), chapter(count), 1);
    reader.show();
    return QTest::qWaitForWindowExposed(&reader);
}

} // namespace

class TestRangeGesture : public QObject {
    Q_OBJECT

private slots:
    void grid_hold_extends_and_marks();
    void reader_hold_extends_and_marks();
    void a_drag_is_no_hold();
};

void TestRangeGesture::grid_hold_extends_and_marks()
{
    RangeGrid grid;
    grid.resize(420, 360);
    grid.set_count(12, 4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy selected(&grid, &RangeGrid::selected);
    QSignalSpy extended(&grid, &RangeGrid::extended);

    TapButton* seven = grid.number_buttons().at(6);
    hold(seven);
    QCOMPARE(extended.count(), 1);
    QCOMPARE(extended.first().at(0).toInt(), 7);
    QCOMPARE(selected.count(), 0);
    // The hold neither checks the held number nor unchecks the current one.
    QVERIFY(!seven->isChecked());
    QVERIFY(grid.number_buttons().at(3)->isChecked());

    grid.set_current(4, 7);
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(in_range(grid.number_buttons().at(n - 1)), n >= 5 && n <= 7);
    QVERIFY(grid.number_buttons().at(3)->isChecked());

    // A tap makes one number ready again: the passage mark goes.
    tap(grid.number_buttons().at(8));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(grid.range_end(), std::nullopt);
    for (int n = 1; n <= 12; ++n)
        QVERIFY(!in_range(grid.number_buttons().at(n - 1)));
    grid.set_current(2, 3);
    QVERIFY(in_range(grid.number_buttons().at(2)));
    grid.set_count(20, 2);   // another chapter: no passage
    QVERIFY(!in_range(grid.number_buttons().at(2)));
}

void TestRangeGesture::reader_hold_extends_and_marks()
{
    VerseReader reader;
    QVERIFY(show_reader(reader, 500, 6));
    QSignalSpy selected(&reader, &VerseReader::selected);
    QSignalSpy extended(&reader, &VerseReader::extended);

    hold(reader.row(4));
    QCOMPARE(extended.count(), 1);
    QCOMPARE(extended.first().at(0).toInt(), 4);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(reader.current(), 1);

    reader.set_current(1, false, 4);
    for (int v = 1; v <= 6; ++v)
        QCOMPARE(in_range(reader.row(v)), v >= 2 && v <= 4);
    QCOMPARE(reader.active_row(), reader.row(1));
    // Narrowed: only rows that change are restyled, and the marks follow.
    reader.set_current(3, false, 5);
    for (int v = 1; v <= 6; ++v)
        QCOMPARE(in_range(reader.row(v)), v >= 4 && v <= 5);
    tap(reader.row(6));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(reader.range_end(), std::nullopt);
    for (int v = 1; v <= 6; ++v)
        QVERIFY(!in_range(reader.row(v)));
}

void TestRangeGesture::a_drag_is_no_hold()
{
    VerseReader reader;
    QVERIFY(show_reader(reader, 300, 40));
    QSignalSpy extended(&reader, &VerseReader::extended);
    QWindow* window = reader.windowHandle();
    VerseRow* row = reader.row(2);
    const QPoint from = in_window(row, {});
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(0, -60));
    QTest::qWait(HoldDetector::HOLD_MS + 150);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, -60));
    QCOMPARE(extended.count(), 0);

    // A quick tap, once the passage has come to rest, is a tap.
    QScroller* scroller = QScroller::scroller(reader.scroll_area()->viewport());
    QTRY_COMPARE_WITH_TIMEOUT(scroller->state(), QScroller::Inactive, 5000);
    QSignalSpy selected(&reader, &VerseReader::selected);
    tap(reader.row(5));
    QTest::qWait(HoldDetector::HOLD_MS + 100);
    QCOMPARE(extended.count(), 0);
    QCOMPARE(selected.count(), 1);
}

QTEST_MAIN(TestRangeGesture)
#include "test_range_gesture.moc"
