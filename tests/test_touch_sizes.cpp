// Touch sizes that hold whatever happens to a grid: the style sheet applied
// (again) at every touch scale the program may use, then the panel shrunk and
// grown. After every step no two buttons overlap, every button lies inside
// its grid, is no smaller than a fingertip and shows its whole text.

#include "theme.h"
#include "touch_checks.h"
#include "widget_input.h"
#include "widgets.h"

#include <QTest>

using namespace versalume;
using namespace versalume::testing;

namespace {

const QList<double> SCALES = {0.75, 1.0, 1.3, 1.5, 2.0, 3.0};

// A restyle measures again from the event loop, and a new layout is applied
// from there too.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The sheet as the control window applies it: on the window, then the scale
// handed to the touch widgets so their own sizes follow.
template <typename Grid>
void apply(QWidget* window, Grid* grid, double scale, const QString& theme = QStringLiteral("dark"))
{
    window->setStyleSheet(stylesheet(scale, theme));
    grid->set_scale(scale);
}

// A grid in a window large enough for every size the tests give it.
template <typename Grid>
struct Host {
    QWidget window;
    Grid* grid = new Grid(1.0, &window);
    // Shown with the sheet and the scale applied.
    bool show(double scale = 1.0)
    {
        window.resize(2400, 1400);
        window.show();
        apply(&window, grid, scale);
        return QTest::qWaitForWindowExposed(&window);
    }
    // Sizes are never below what the grid asks for: a layout never gives
    // less. The least height may follow the width (the book grid's rows
    // follow its columns), so it is asked for once the width is set.
    void resize(QSize size)
    {
        grid->resize(size.width(), grid->height());
        grid->setGeometry(QRect(QPoint(0, 0), size.expandedTo(grid->minimumSizeHint())));
        settle();
    }
};

// Shrink and grow: large, the smallest the grid accepts, medium, large again.
QList<QSize> sequence(QSize small, QSize large)
{
    const QSize medium = (small + large) / 2;
    return {large, medium, small, QSize(small.width(), large.height()), QSize(large.width(), small.height()),
            small, large, medium};
}

void add_scales()
{
    QTest::addColumn<double>("scale");
    for (double s : SCALES)
        QTest::newRow(qPrintable(QStringLiteral("scale %1").arg(s))) << s;
}

} // namespace

class TestTouchSizes : public QObject {
    Q_OBJECT

private slots:
    void range_grid_holds_data() { add_scales(); }
    void range_grid_holds();
    void range_grid_sheet_applied_again_keeps_heights();
    void range_grid_shrink_rederives_heights();
    void range_grid_scale_change_applies_at_once();
    void book_grid_holds_data() { add_scales(); }
    void book_grid_holds();
    void book_grid_minimum_counts_real_rows_data() { add_scales(); }
    void book_grid_minimum_counts_real_rows();
    void single_number_band();
    void stage_tabs_share_and_elide_data() { add_scales(); }
    void stage_tabs_share_and_elide();
};

// Every count kind (a few, a page at the floor, paged chapters, the longest
// chapter) through shrink and grow, with the sheet applied again at the end.
void TestTouchSizes::range_grid_holds()
{
    QFETCH(double, scale);
    for (int count : {6, 31, 50, 150, 176}) {
        Host<RangeGrid> host;
        QVERIFY(host.show(scale));
        host.grid->set_count(count, count / 2);
        const QSize small = host.grid->minimumSizeHint();
        const QList<QSize> sizes = sequence(small, QSize(1100, 900)) + QList<QSize>{{537, 432}, {537, 370}, {330, 200}};
        for (const QSize& size : sizes) {
            host.resize(size);
            const QStringList found = faults(host.grid);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 numbers at %2x%3:\n").arg(count).arg(host.grid->width()).arg(host.grid->height())
                                                 + found.mid(0, 6).join(QLatin1Char('\n'))));
        }
        apply(&host.window, host.grid, scale);
        settle();
        const QStringList found = faults(host.grid);
        QVERIFY2(found.isEmpty(), qPrintable(found.mid(0, 6).join(QLatin1Char('\n'))));
    }
}

// The settings dialog's OK applies the same sheet again: the number buttons
// keep the height the grid worked out and never drop below the floor.
void TestTouchSizes::range_grid_sheet_applied_again_keeps_heights()
{
    Host<RangeGrid> host;
    QVERIFY(host.show(1.0));
    host.grid->set_count(150);
    host.resize({537, 432});
    const int height = host.grid->number_buttons().first()->height();
    QVERIFY(height >= FLOOR_H);

    // Applied to the window alone, as any restyle does, and as the program does.
    host.window.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    settle();
    QCOMPARE(host.grid->number_buttons().first()->height(), height);
    apply(&host.window, host.grid, 1.0, QStringLiteral("light"));
    settle();
    QCOMPARE(host.grid->number_buttons().first()->height(), height);
    QVERIFY(faults(host.grid).isEmpty());
}

// Shrinking a grid whose layout stays the same (same page, same columns)
// still gives its buttons heights that fit the smaller panel.
void TestTouchSizes::range_grid_shrink_rederives_heights()
{
    Host<RangeGrid> host;
    QVERIFY(host.show(1.0));
    host.grid->set_count(150);
    host.resize({537, 432});
    const int page = host.grid->page_size();
    host.resize({537, 370});
    QCOMPARE(host.grid->page_size(), page);
    const QStringList found = faults(host.grid);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    const TapButton* last = host.grid->number_buttons()[page - 1];
    QVERIFY(in_parent(last, host.grid).bottom() < host.grid->height());
}

// A new touch scale reaches the cells at once, not at the next start.
void TestTouchSizes::range_grid_scale_change_applies_at_once()
{
    Host<RangeGrid> host;
    QVERIFY(host.show(1.0));
    host.grid->set_count(150);
    host.resize({900, 800});
    const int columns_at_1 = host.grid->columns();
    const int width_at_1 = host.grid->number_buttons().first()->width();

    apply(&host.window, host.grid, 2.0);
    host.resize({900, 800});
    QVERIFY(host.grid->columns() < columns_at_1);
    QVERIFY(host.grid->number_buttons().first()->width() > width_at_1);
    QCOMPARE(host.grid->metrics().min_w, 132);
    QVERIFY(faults(host.grid, {2 * FLOOR_W, 2 * FLOOR_H}).isEmpty());

    apply(&host.window, host.grid, 1.0);
    host.resize({900, 800});
    QCOMPARE(host.grid->columns(), columns_at_1);
    QVERIFY(faults(host.grid).isEmpty());
}

void TestTouchSizes::book_grid_holds()
{
    QFETCH(double, scale);
    for (const char* order : {"canonical", "alpha"}) {
        Host<BookGrid> host;
        host.grid->populate(table_books(), QStringLiteral("ro"), QString::fromLatin1(order));
        QVERIFY(host.show(scale));
        const QSize small = host.grid->minimumSizeHint();
        for (const QSize& size : sequence(small, small * 3 / 2)) {
            host.resize(size);
            const QStringList found = faults(host.grid);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 at %2x%3:\n").arg(order).arg(host.grid->width()).arg(host.grid->height())
                                                 + found.mid(0, 6).join(QLatin1Char('\n'))));
        }
        // In English the stems differ; the same sheet applied again.
        host.grid->populate(table_books(), QStringLiteral("en"), QString::fromLatin1(order));
        apply(&host.window, host.grid, scale);
        host.resize(host.grid->minimumSizeHint());
        const QStringList found = faults(host.grid);
        QVERIFY2(found.isEmpty(), qPrintable(found.mid(0, 6).join(QLatin1Char('\n'))));
    }
}

// The least height the book grid asks for holds its rows of two-line codes
// at the scale in use, and its least width still lays out 8 columns.
void TestTouchSizes::book_grid_minimum_counts_real_rows()
{
    QFETCH(double, scale);
    Host<BookGrid> host;
    host.grid->populate(table_books());
    QVERIFY(host.show(scale));
    host.resize(host.grid->minimumSizeHint());
    QCOMPARE(host.grid->columns(), BookGrid::MIN_COLUMNS);
    int code_height = 0;
    for (const Book& book : table_books())
        code_height = qMax(code_height, host.grid->button(book.id)->sizeHint().height());
    for (const Book& book : table_books())
        QVERIFY(host.grid->button(book.id)->height() >= code_height);
}

// A band of one number reads as that number, not as a range.
void TestTouchSizes::single_number_band()
{
    Host<RangeGrid> host;
    QVERIFY(host.show(1.0));
    host.grid->set_count(145, 145);
    host.resize({1100, 330});
    QVERIFY(!host.grid->bands().isEmpty());
    QCOMPARE(host.grid->bands().last().first, host.grid->bands().last().second);
    const int n = int(host.grid->bands().size());
    const QString last = QString::number(host.grid->bands().last().first);
    if (host.grid->band_mode() == QLatin1String("full"))
        QCOMPARE(host.grid->band_buttons()[n - 1]->text(), last);
    else
        QVERIFY(host.grid->band_label()->text().startsWith(last + QStringLiteral("   ")) || host.grid->band_label()->text() == last);
}

// Tabs are equally wide whatever they show; a long value is elided, never
// cut through a glyph, and the tab still reads its full text to the code.
void TestTouchSizes::stage_tabs_share_and_elide()
{
    QFETCH(double, scale);
    QWidget window;
    auto* tabs = new StageTabs({{QStringLiteral("book"), QStringLiteral("CARTE")},
                                {QStringLiteral("chapter"), QStringLiteral("CAPITOL")},
                                {QStringLiteral("verse"), QStringLiteral("VERSET")}},
                               &window);
    window.setStyleSheet(stylesheet(scale, QStringLiteral("dark")));
    const QString song = QStringLiteral("Cântarea Cântărilor");
    tabs->set_value(QStringLiteral("book"), song);
    tabs->set_value(QStringLiteral("chapter"), QStringLiteral("8"));
    tabs->set_value(QStringLiteral("verse"), QStringLiteral("14"));
    const int width = qMax(600, tabs->minimumSizeHint().width());
    tabs->setGeometry(0, 0, width, tabs->sizeHint().height());
    window.resize(width + 20, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    QList<int> widths;
    for (const char* key : {"book", "chapter", "verse"})
        widths << tabs->tab(QString::fromLatin1(key))->width();
    QVERIFY2(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3").arg(widths[0]).arg(widths[1]).arg(widths[2])));
    StageTab* book = tabs->tab(QStringLiteral("book"));
    QCOMPARE(book->text(), QStringLiteral("CARTE  ·  ") + song);
    if (book->shown_text() != book->text())
        QVERIFY(book->shown_text().endsWith(QChar(0x2026)));
    const QStringList found = faults(tabs);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTouchSizes)
#include "test_touch_sizes.moc"
