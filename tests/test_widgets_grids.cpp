// The selection grids as an operator meets them: the sizing arithmetic, the
// two-line book buttons, the book grid's columns and marking, and the range
// grid's pages, bands, taps, double taps and wheel.

#include "widget_input.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>
#include <set>

using namespace versalume;
using namespace versalume::testing;

namespace {

// Pins every code's width, so the column arithmetic sees a known widest code:
// the stem plus the button's 3 + 3 px margins.
void pin_code_width(BookGrid& grid, int code_width)
{
    // Each stem label gets the fixed width code_width - 6. This expects every book in
    // table_books() to already have a button, so the grid must be populated first.
    for (const Book& book : table_books())
        grid.button(book.id)->stem_label()->setFixedWidth(code_width - 6);
}

// Reads the button's row from the grid's layout, which is cast to QGridLayout without a check. Row
// 0 holds the OT header in canonical order.
int grid_row_of(const BookGrid& grid, int book_id)
{
    auto* layout = static_cast<QGridLayout*>(grid.layout());
    int row = -1, col = -1, rs = 0, cs = 0;
    layout->getItemPosition(layout->indexOf(grid.button(book_id)), &row, &col, &rs, &cs);
    return row;
}

// Distinct layout rows taken by the buttons of the books first .. last.
int rows_taken(const BookGrid& grid, int first, int last)
{
    // A set counts each row once. At 9 columns, books 1 to 39 take rows 1 to 5, which gives 5.
    std::set<int> rows;
    for (int id = first; id <= last; ++id)
        rows.insert(grid_row_of(grid, id));
    return int(rows.size());
}

// Counts Hide events on the widget it filters. Returning false lets every event through unchanged.
struct HideCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

// isHidden() reads the button's own hide flag, so only the numbers on the current page count,
// whether or not the window is shown.
QStringList visible_numbers(const RangeGrid& grid)
{
    QStringList texts;
    for (const TapButton* button : grid.number_buttons())
        if (!button->isHidden())
            texts << button->text();
    return texts;
}

QStringList checked_numbers(const RangeGrid& grid)
{
    QStringList texts;
    for (const TapButton* button : grid.number_buttons())
        if (!button->isHidden() && button->isChecked())
            texts << button->text();
    return texts;
}

// Returns the visible button showing that number, or nullptr when the number is not on the current
// page.
TapButton* number_button(const RangeGrid& grid, int number)
{
    for (TapButton* button : grid.number_buttons())
        if (!button->isHidden() && button->text() == QString::number(number))
            return button;
    return nullptr;
}

// Uses an en dash, the form the band buttons and band label use.
QString band_text(int first, int last)
{
    return QStringLiteral("%1–%2").arg(first).arg(last);
}

} // namespace

class TestWidgetsGrids : public QObject {
    Q_OBJECT

private slots:
    void fit_data();
    void fit();
    void metrics_data();
    void metrics();
    void drag_scroll_metrics();
    void tap_button_double_tap();
    void code_button_lines();

    void book_grid_columns_data();
    void book_grid_columns();
    void book_grid_blocks_and_order();
    void book_grid_resize_changes_layout_only_with_columns();
    void book_grid_taps_and_marks();
    void book_grid_populate_keeps_buttons_and_mark();
    void book_grid_minimum_size();

    void range_grid_pages_data();
    void range_grid_pages();
    void range_grid_opens_on_current_band();
    void range_grid_band_taps_keep_current();
    void range_grid_resize_returns_to_current_band();
    void range_grid_stepper();
    void range_grid_double_tap_order();
    void range_grid_wheel_single_page();
    void range_grid_wheel_paged();
    void range_grid_empty();
    void range_grid_absurd_counts_data();
    void range_grid_absurd_counts();
    void range_grid_minimum_size();
};

// ---- Sizing rules ----

void TestWidgetsGrids::fit_data()
{
    // With spacing 5 and margins 12, n cells fit when 12 + n * minimum + (n - 1) * 5 <= available.
    // The count is then held within [lo, hi]. For example, 400 fits five cells of 66 (362 px) but
    // not six (433 px).
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("expected");
    // spacing 5 and margins 12 throughout
    QTest::newRow("five fit") << 400 << 66 << 2 << 12 << 5;
    // Cells of 44 take 49 px each with their gap, so (900 - 12 + 5) / 49 = 18 fit, which is capped
    // at 12.
    QTest::newRow("capped at hi") << 900 << 44 << 2 << 12 << 12;
    // Margins of 12 leave no room even for one cell, so zero is raised to lo.
    QTest::newRow("nothing usable") << 12 << 66 << 2 << 12 << 2;
    QTest::newRow("available equals margins") << 12 << 66 << 1 << 40 << 1;
    QTest::newRow("very large") << 1000000 << 66 << 1 << 40 << 40;
    // 3 cells of 66 and 2 gaps of 5 need 208 + 12 margins
    QTest::newRow("exactly three") << 220 << 66 << 1 << 40 << 3;
    QTest::newRow("one pixel short of three") << 219 << 66 << 1 << 40 << 2;
    // 100 px holds one cell (12 + 66 = 78) but not two (149). The result is raised to lo, which is
    // 4.
    QTest::newRow("raised to lo") << 100 << 66 << 4 << 40 << 4;
}

void TestWidgetsGrids::fit()
{
    QFETCH(int, available);
    QFETCH(int, minimum);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, expected);
    // The arguments are available, minimum, spacing 5, margins 12, lo and hi.
    QCOMPARE(_fit(available, minimum, 5, 12, lo, hi), expected);
}

void TestWidgetsGrids::metrics_data()
{
    // Each expected value is int(base * scale), with the scale held within [0.75, 2.0]. At 1.25:
    // 66 gives 82.5, truncated to 82; 58 gives 72.5, truncated to 72; 92 gives exactly 115.
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("min_w");
    QTest::addColumn<int>("min_h");
    QTest::addColumn<int>("max_h");
    QTest::newRow("0.75") << 0.75 << 49 << 43 << 69;
    QTest::newRow("1.0") << 1.0 << 66 << 58 << 92;
    QTest::newRow("1.25 truncates") << 1.25 << 82 << 72 << 115;
    QTest::newRow("2.0") << 2.0 << 132 << 116 << 184;
    QTest::newRow("0.5 clamps to 0.75") << 0.5 << 49 << 43 << 69;
    QTest::newRow("3 clamps to 2.0") << 3.0 << 132 << 116 << 184;
}

void TestWidgetsGrids::metrics()
{
    QFETCH(double, scale);
    // Builds the metrics from the scale and base sizes 66, 58 and 92, then checks min_w, min_h and
    // max_h.
    const _Metrics m(scale, 66, 58, 92);
    QTEST(m.min_w, "min_w");
    QTEST(m.min_h, "min_h");
    QTEST(m.max_h, "max_h");
}

void TestWidgetsGrids::drag_scroll_metrics()
{
    QScrollArea area;
    // Drag scrolling puts a scroller on the viewport, not on the area itself.
    _enable_drag_scroll(&area);
    QVERIFY(QScroller::hasScroller(area.viewport()));
    const QScrollerProperties props = QScroller::scroller(area.viewport())->scrollerProperties();
    QCOMPARE(props.scrollMetric(QScrollerProperties::DragStartDistance).toDouble(), 0.005);
    QCOMPARE(props.scrollMetric(QScrollerProperties::OvershootDragResistanceFactor).toDouble(), 0.4);
    QCOMPARE(props.scrollMetric(QScrollerProperties::DecelerationFactor).toDouble(), 0.2);
    // Everything else keeps the scroller's defaults.
    QCOMPARE(props.scrollMetric(QScrollerProperties::MaximumVelocity),
             QScrollerProperties().scrollMetric(QScrollerProperties::MaximumVelocity));
    // Passing a null area must simply return. The test only shows that it does not crash.
    _enable_drag_scroll(nullptr);  // no area: nothing happens
}

void TestWidgetsGrids::tap_button_double_tap()
{
    QWidget window;
    auto* button = new TapButton(QStringLiteral("7"), &window);
    button->setGeometry(10, 10, 80, 50);
    QVERIFY(show_fixed(&window, 200, 100));
    QStringList log;
    connect(button, &QPushButton::clicked, this, [&] { log << "clicked"; });
    connect(button, &TapButton::double_clicked, this, [&] { log << "double_clicked"; });

    // In the expected log, double_clicked comes between the two taps' clicked signals.
    double_tap(button);
    QCOMPARE(log, QStringList({"clicked", "double_clicked", "clicked"}));

    log.clear();
    // Right-button taps emit neither signal.
    double_tap(button, {}, Qt::RightButton);
    QCOMPARE(log, QStringList());
}

void TestWidgetsGrids::code_button_lines()
{
    QWidget window;
    auto* job = new CodeButton(&window);
    auto* kings = new CodeButton(&window);
    // An ordinal of 0 leaves the ordinal label empty. An ordinal of 1 shows "1" above the stem.
    job->set_code(0, QStringLiteral("IOV"));
    kings->set_code(1, QStringLiteral("ÎMPĂ"));
    job->setGeometry(0, 0, 80, 60);
    kings->setGeometry(90, 0, 80, 60);
    QVERIFY(show_fixed(&window, 200, 80));

    // Without an ordinal the ordinal line stays in place, so the stems line up.
    QCOMPARE(job->ordinal_label()->text(), QString());
    QCOMPARE(kings->ordinal_label()->text(), QStringLiteral("1"));
    // The empty ordinal label stays visible and takes up its line, which keeps the stem y equal
    // across buttons.
    QVERIFY(job->ordinal_label()->isVisible());
    QCOMPARE(job->stem_label()->y(), kings->stem_label()->y());
    QCOMPARE(job->ordinal_label()->objectName(), QStringLiteral("codeOrdinal"));
    QCOMPARE(job->stem_label()->objectName(), QStringLiteral("codeStem"));

    // The preferred size is the two-label layout's: a wider stem, a wider button.
    QVERIFY(kings->sizeHint().width() > job->sizeHint().width());
    // The width hint is the wider label's hint plus the 3 + 3 px margins.
    QCOMPARE(kings->sizeHint().width(),
             qMax(kings->ordinal_label()->sizeHint().width(), kings->stem_label()->sizeHint().width()) + 6);

    // set_active writes "active" on both labels as a string-readable property, "true" or "false".
    kings->set_active(true);
    QCOMPARE(kings->ordinal_label()->property("active").toString(), QStringLiteral("true"));
    QCOMPARE(kings->stem_label()->property("active").toString(), QStringLiteral("true"));
    kings->set_active(false);
    QCOMPARE(kings->ordinal_label()->property("active").toString(), QStringLiteral("false"));
    QCOMPARE(kings->stem_label()->property("active").toString(), QStringLiteral("false"));

    // A tap on a label reaches the button.
    QSignalSpy clicks(kings, &QPushButton::clicked);
    // A tap on the child stem label must produce exactly one clicked signal from the button.
    tap(kings->stem_label());
    QCOMPARE(clicks.count(), 1);
}

// ---- Book grid ----

void TestWidgetsGrids::book_grid_columns_data()
{
    // Rows are the books divided by the columns, rounded up. At 700 px with 60 px codes there are
    // 9 columns: 39 / 9 gives 5 OT rows, 27 / 9 gives 3 NT rows, and 66 / 9 gives 8 rows for the
    // single alphabetical block. At 1000 px there are 13 columns, giving 3, 3 and 6 rows.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("ot_rows");
    QTest::addColumn<int>("nt_rows");
    QTest::addColumn<int>("block_rows");
    QTest::newRow("0 taken as 700") << 0 << 60 << 9 << 5 << 3 << 8;
    QTest::newRow("200") << 200 << 60 << 4 << 10 << 7 << 17;
    QTest::newRow("400") << 400 << 60 << 6 << 7 << 5 << 11;
    QTest::newRow("500") << 500 << 60 << 7 << 6 << 4 << 10;
    QTest::newRow("700") << 700 << 60 << 9 << 5 << 3 << 8;
    QTest::newRow("1000") << 1000 << 60 << 13 << 3 << 3 << 6;
    QTest::newRow("1600") << 1600 << 60 << 14 << 3 << 2 << 5;
    // Wide codes take fewer columns than 9 rather than being cut, down to 4.
    QTest::newRow("700, codes of 120") << 700 << 120 << 5 << 8 << 6 << 14;
    QTest::newRow("700, codes of 200") << 700 << 200 << 4 << 10 << 7 << 17;
}

void TestWidgetsGrids::book_grid_columns()
{
    QFETCH(int, width);
    QFETCH(int, code);
    BookGrid grid;
    grid.populate(table_books());
    pin_code_width(grid, code);
    grid.resize(width, 600);
    // The first populate creates the buttons that pin_code_width needs. This second call lays them
    // out with the pinned widths at the new width.
    grid.populate(table_books());  // lays out at the width now set

    QTEST(grid.columns(), "columns");
    QTEST(rows_taken(grid, 1, 39), "ot_rows");
    QTEST(rows_taken(grid, 40, 66), "nt_rows");
    // The OT block fills its rows in order; the NT block starts on a new row
    // below its header.
    QCOMPARE(grid_row_of(grid, 1), 1);
    // The NT header takes the row after book 39, so book 40 is two rows below it.
    QCOMPARE(grid_row_of(grid, 40), grid_row_of(grid, 39) + 2);

    grid.populate(table_books(), QStringLiteral("ro"), QStringLiteral("alpha"));
    // Alphabetical order has no headers, so all 66 books form one block.
    QTEST(rows_taken(grid, 1, 66), "block_rows");
}

void TestWidgetsGrids::book_grid_blocks_and_order()
{
    BookGrid grid;
    grid.set_header_texts(QStringLiteral("OLD"), QStringLiteral("NEW"));
    grid.populate(table_books());
    pin_code_width(grid, 60);
    QVERIFY(show_fixed(&grid, 700, 500));

    // Bible order: OT header, 39 books in 5 rows of 9 (the last holds 3), NT
    // header, 27 books in 3 full rows.
    QCOMPARE(grid.columns(), 9);
    // Both headers show in canonical order, and set_header_texts gives them their text.
    QVERIFY(grid.ot_header()->isVisible());
    QVERIFY(grid.nt_header()->isVisible());
    QCOMPARE(grid.ot_header()->text(), QStringLiteral("OLD"));
    // Books 1 to 36 fill rows 1 to 4 at 9 per row, so 37 to 39 share row 5.
    QCOMPARE(grid_row_of(grid, 37), 5);
    QCOMPARE(grid_row_of(grid, 39), 5);
    QCOMPARE(grid_row_of(grid, 36), 4);
    QVERIFY(grid.ot_header()->geometry().bottom() < grid.button(1)->geometry().top());
    QVERIFY(grid.button(39)->geometry().bottom() < grid.nt_header()->geometry().top());
    QVERIFY(grid.nt_header()->geometry().bottom() < grid.button(40)->geometry().top());
    // The NT books fill rows 7 to 9 with 9 each, so books 58 and 66 both start the last row's
    // range and share its y.
    QCOMPARE(grid.button(66)->y(), grid.button(58)->y());

    // Alphabetical (here: reversed) order: one block in the order given.
    QList<Book> reversed = table_books();
    std::reverse(reversed.begin(), reversed.end());
    // Alphabetical order keeps the list's own order. Reversed, book 66 comes first at row 0, 58 is
    // ninth and still on row 0, and 57 is tenth and starts row 1.
    grid.populate(reversed, QStringLiteral("ro"), QStringLiteral("alpha"));
    QCoreApplication::processEvents();
    QVERIFY(grid.ot_header()->isHidden());
    QVERIFY(grid.nt_header()->isHidden());
    QCOMPARE(grid_row_of(grid, 66), 0);
    QCOMPARE(grid_row_of(grid, 58), 0);
    QCOMPARE(grid_row_of(grid, 57), 1);
    QVERIFY(grid.button(66)->x() < grid.button(65)->x());

    // Going back to canonical order shows the headers again and puts book 1 back on row 1.
    grid.populate(table_books());
    QCoreApplication::processEvents();
    QVERIFY(grid.ot_header()->isVisible());
    QVERIFY(grid.nt_header()->isVisible());
    QCOMPARE(grid_row_of(grid, 1), 1);
}

void TestWidgetsGrids::book_grid_resize_changes_layout_only_with_columns()
{
    QWidget window;
    auto* grid = new BookGrid(1.0, &window);
    grid->populate(table_books());
    pin_code_width(*grid, 60);
    // The grid is sized directly inside a wider window, so a resize changes only the grid.
    grid->setGeometry(0, 0, 700, 500);
    QVERIFY(show_fixed(&window, 1100, 500));
    QCOMPARE(grid->columns(), 9);
    // A new layout hides every button before placing it again.
    HideCounter hides;
    grid->button(1)->installEventFilter(&hides);

    // 720 px still gives 9 columns, so no new layout happens and book 1 is never hidden.
    grid->resize(720, 500);
    QCOMPARE(grid->columns(), 9);
    QCOMPARE(hides.count, 0);

    // 1000 px gives 13 columns. Books 1 to 13 fill row 1 and book 14 starts row 2, so the OT block
    // takes 3 rows.
    grid->resize(1000, 500);
    QCOMPARE(grid->columns(), 13);
    QCOMPARE(grid_row_of(*grid, 14), 2);
    QCOMPARE(rows_taken(*grid, 1, 39), 3);
}

void TestWidgetsGrids::book_grid_taps_and_marks()
{
    BookGrid grid;
    grid.populate(table_books());
    QVERIFY(show_fixed(&grid, 700, 500));
    QSignalSpy selected(&grid, &BookGrid::selected);

    // A tap emits selected with the book id, checks the button and marks its labels active.
    tap(grid.button(43));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), 43);
    QCOMPARE(grid.current(), std::optional<int>(43));
    QVERIFY(grid.button(43)->isChecked());
    QCOMPARE(grid.button(43)->stem_label()->property("active").toString(), QStringLiteral("true"));

    // The current book again: reported again, still marked.
    tap(grid.button(43));
    // Tapping the current book again emits again.
    QCOMPARE(selected.count(), 2);
    QVERIFY(grid.button(43)->isChecked());

    // The new book's check clears the old one, and the old labels go back to "false".
    tap(grid.button(1));
    QVERIFY(grid.button(1)->isChecked());
    QVERIFY(!grid.button(43)->isChecked());
    QCOMPARE(grid.button(43)->ordinal_label()->property("active").toString(), QStringLiteral("false"));

    // Setters never emit; none unchecks even the group's checked button.
    grid.set_current(19);
    // set_current moves the check without emitting.
    QVERIFY(grid.button(19)->isChecked());
    QVERIFY(!grid.button(1)->isChecked());
    // nullopt unchecks every button, even inside an exclusive group, and clears both labels'
    // active marks.
    grid.set_current(std::nullopt);
    QCOMPARE(grid.current(), std::nullopt);
    QVERIFY(!grid.button(19)->isChecked());
    QCOMPARE(grid.button(19)->stem_label()->property("active").toString(), QStringLiteral("false"));
    QCOMPARE(grid.button(19)->ordinal_label()->property("active").toString(), QStringLiteral("false"));
    // The count is still 3, all from the three taps.
    QCOMPARE(selected.count(), 3);

    // An id with no button is kept but marks nothing.
    grid.set_current(99);
    // current() returns the id even though no button matches it.
    QCOMPARE(grid.current(), std::optional<int>(99));
    for (const Book& book : table_books())
        QVERIFY(!grid.button(book.id)->isChecked());
}

void TestWidgetsGrids::book_grid_populate_keeps_buttons_and_mark()
{
    BookGrid grid;
    grid.populate(table_books());
    QVERIFY(show_fixed(&grid, 700, 500));
    grid.set_current(62);
    CodeButton* john = grid.button(62);
    // Book 62 shows ordinal "1" and the Romanian stem and name from table_books().
    QCOMPARE(john->ordinal_label()->text(), QStringLiteral("1"));
    QCOMPARE(john->stem_label()->text(), table_books()[61].abbr_ro);
    QCOMPARE(john->toolTip(), table_books()[61].name_ro);

    // Switching language keeps the same button objects: the pointer is unchanged and there are
    // still exactly 66 CodeButtons. Only the texts change, and the check and active mark stay.
    grid.populate(table_books(), QStringLiteral("en"));
    QCOMPARE(grid.button(62), john);
    QCOMPARE(grid.findChildren<CodeButton*>().size(), 66);
    QCOMPARE(john->stem_label()->text(), table_books()[61].abbr_en);
    QCOMPARE(john->toolTip(), table_books()[61].name_en);
    QVERIFY(john->isChecked());
    QCOMPARE(john->stem_label()->property("active").toString(), QStringLiteral("true"));

    for (CodeButton* button : grid.findChildren<CodeButton*>()) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Every book button refuses focus and is capped at 68 px high.
        QCOMPARE(button->maximumHeight(), 68);
    }
}

void TestWidgetsGrids::book_grid_minimum_size()
{
    BookGrid empty;
    QCOMPARE(empty.minimumSizeHint(), QSize(6 + 8, 2 + 4));  // the empty layout's margins

    BookGrid grid;
    grid.populate(table_books());
    pin_code_width(grid, 60);
    grid.resize(700, 500);
    const int head = grid.ot_header()->sizeHint().height();
    // Eight columns of the widest code wide, and the rows those columns take
    // (OT 5, NT 4), each at least FLOOR_H (the unstyled codes are lower).
    const int canonical = 9 * 38 + 2 * head + 10 * 4 + 6;
    // The width is 8 codes of 60 plus 7 gaps of 4 plus the 14 px margins, which is 522. The height
    // is 9 rows of 38 (39 / 8 gives 5 OT rows, 27 / 8 gives 4 NT rows), two headers, 10 gaps of 4
    // between these 11 items, and 6 px of margins.
    QCOMPARE(grid.minimumSizeHint(), QSize(8 * 60 + 7 * 4 + 14, canonical));

    // Neither the width nor the height changes it: a narrower grid than the
    // hint is never laid out, and the window's least size stays put.
    grid.resize(200, 500);
    // The hint depends on neither the current width nor the current height.
    QCOMPARE(grid.minimumSizeHint().height(), canonical);
    grid.resize(1000, 500);
    QCOMPARE(grid.minimumSizeHint().height(), canonical);

    grid.resize(700, 500);
    grid.populate(table_books(), QStringLiteral("ro"), QStringLiteral("alpha"));
    // Alphabetically, 66 / 8 gives 9 rows with 8 gaps and no headers: 9 * 38 + 32 + 6 = 380.
    QCOMPARE(grid.minimumSizeHint().height(), 9 * 38 + 8 * 4 + 6);
    grid.resize(700, 2000);
    QCOMPARE(grid.minimumSizeHint().height(), 9 * 38 + 8 * 4 + 6);

    pin_code_width(grid, 44);
    // Narrower codes shrink the width: 8 * 44 + 7 * 4 + 14 = 394.
    QCOMPARE(grid.minimumSizeHint().width(), 394);
}

// ---- Range grid ----

void TestWidgetsGrids::range_grid_pages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QString>("last_band");
    // A row with 0 bands fits everything on one page, so last_band stays empty. Otherwise the band
    // count is count / page rounded up, and the last band starts at (bands - 1) * page + 1. For
    // 150 at page 24 that is 7 bands, the last being 145 to 150.
    QTest::newRow("20 at full size") << 20 << QSize(400, 300) << 5 << 20 << 0 << "";
    QTest::newRow("31 at the floor rung") << 31 << QSize(400, 300) << 8 << 31 << 0 << "";
    QTest::newRow("50 paged at 85%") << 50 << QSize(400, 300) << 6 << 24 << 3 << band_text(49, 50);
    QTest::newRow("150 paged at 85%") << 150 << QSize(400, 300) << 6 << 24 << 7 << band_text(145, 150);
    QTest::newRow("150 paged at full size") << 150 << QSize(600, 500) << 8 << 56 << 3 << band_text(113, 150);
    // Page 56 is 8 columns by 7 rows. 176 / 56 gives 4 bands, and the last one starts at 3 * 56 +
    // 1 = 169.
    QTest::newRow("176 paged at full size") << 176 << QSize(600, 500) << 8 << 56 << 4 << band_text(169, 176);
    // Full size 4 x 2 and 85 % 5 x 2 both give fewer than 20: the floor
    // rung's 6 x 3 sizes the bands.
    QTest::newRow("176 small bands") << 176 << QSize(330, 200) << 6 << 18 << 10 << band_text(163, 176);
    QTest::newRow("150 on one floor page") << 150 << QSize(700, 700) << 12 << 150 << 0 << "";
}

void TestWidgetsGrids::range_grid_pages()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(int, page);
    QFETCH(int, bands);
    QFETCH(QString, last_band);
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, size.width(), size.height()));
    grid.set_count(count);
    QCoreApplication::processEvents();

    QTEST(grid.columns(), "columns");
    QCOMPARE(grid.page_size(), page);
    // The strip shows only when there are bands.
    QCOMPARE(grid.bands().size(), bands);
    QCOMPARE(grid.band_strip()->isVisible(), bands > 0);
    const QStringList shown = visible_numbers(grid);
    // Pages are always shown from their first number, so a short count shows all of its numbers.
    QCOMPARE(shown.size(), qMin(page, count));
    QCOMPARE(shown.first(), QStringLiteral("1"));
    QCOMPARE(shown.last(), QString::number(qMin(page, count)));
    if (bands > 0) {
        // The first band always runs from 1 to the page size.
        QCOMPARE(grid.bands().first(), qMakePair(1, page));
        const auto last = grid.bands().last();
        QCOMPARE(band_text(last.first, last.second), last_band);
    }
    // Every shown button lies inside the grid: nothing is cut off below.
    for (const TapButton* button : grid.number_buttons())
        if (button->isVisible())
            QVERIFY(button->mapTo(&grid, QPoint(0, button->height())).y() <= grid.height());
}

void TestWidgetsGrids::range_grid_opens_on_current_band()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    // The current number 130 lies in band (130 - 1) / 24 + 1 = 6, so the grid opens at 121 and 130
    // is checked.
    grid.set_count(150, 130);
    QCOMPARE(grid.page_size(), 24);
    QCOMPARE(grid.page_start(), 121);
    QCOMPARE(visible_numbers(grid).first(), QStringLiteral("121"));
    QCOMPARE(visible_numbers(grid).last(), QStringLiteral("144"));
    QCOMPARE(checked_numbers(grid), QStringList({"130"}));
    QCOMPARE(grid.band_mode(), QStringLiteral("stepper"));  // 7 bands do not fit 400 px
    QCOMPARE(grid.band_label()->toolTip(), QStringLiteral("6 / 7"));

    // set_current to another band moves the page and marks; no signal.
    QSignalSpy selected(&grid, &RangeGrid::selected);
    // Moving the current number to another band moves the page to it and marks it, without
    // emitting.
    grid.set_current(7);
    QCOMPARE(grid.page_start(), 1);
    QCOMPARE(checked_numbers(grid), QStringList({"7"}));
    QCOMPARE(grid.band_label()->toolTip(), QStringLiteral("1 / 7"));
    QCOMPARE(selected.count(), 0);
}

void TestWidgetsGrids::range_grid_band_taps_keep_current()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    // Three bands of 24 fit 400 px as buttons: 1 to 24, 25 to 48, and 49 to 50.
    grid.set_count(50, 5);
    QCOMPARE(grid.band_mode(), QStringLiteral("full"));
    QCOMPARE(grid.band_buttons()[1]->text(), band_text(25, 48));
    QCOMPARE(checked_numbers(grid), QStringList({"5"}));

    // A band tap moves only the page. The current number stays 5, but with 5 off the page nothing
    // is checked, and the band button is checked instead.
    tap(grid.band_buttons()[1]);
    QCOMPARE(grid.page_start(), 25);
    QCOMPARE(grid.current(), std::optional<int>(5));
    QCOMPARE(checked_numbers(grid), QStringList());
    QVERIFY(grid.band_buttons()[1]->isChecked());

    // The short last band shows only its own numbers.
    tap(grid.band_buttons()[2]);
    // The buttons past 50 are hidden on the short last band.
    QCOMPARE(visible_numbers(grid), QStringList({"49", "50"}));

    // Returning to the first band shows 5 checked again.
    tap(grid.band_buttons()[0]);
    QCOMPARE(checked_numbers(grid), QStringList({"5"}));

    // A tap on a number makes it current.
    QSignalSpy selected(&grid, &RangeGrid::selected);
    // A number tap emits selected and moves the check to that number.
    tap(number_button(grid, 12));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), 12);
    QCOMPARE(checked_numbers(grid), QStringList({"12"}));
}

void TestWidgetsGrids::range_grid_resize_returns_to_current_band()
{
    QWidget window;
    auto* grid = new RangeGrid(1.0, &window);
    grid->setGeometry(0, 0, 400, 300);
    QVERIFY(show_fixed(&window, 500, 300));
    grid->set_count(50, 5);
    tap(grid->band_buttons()[2]);
    // The relayout opens on the current number's band (the first) rather than on the band that was
    // showing.
    grid->resize(420, 300);  // same pages of 24
    QCOMPARE(grid->page_size(), 24);
    QCOMPARE(grid->page_start(), 1);
    QCOMPARE(visible_numbers(*grid).first(), QStringLiteral("1"));
    QCOMPARE(checked_numbers(*grid), QStringList({"5"}));

    // Without a current number the band on show stays.
    grid->set_count(50);
    // With no current number, the band on show (25 to 48) is kept across the resize.
    tap(grid->band_buttons()[1]);
    grid->resize(400, 300);
    QCOMPARE(grid->page_start(), 25);
    QCOMPARE(visible_numbers(*grid).first(), QStringLiteral("25"));
    QVERIFY(grid->band_buttons()[1]->isChecked());
}

void TestWidgetsGrids::range_grid_stepper()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    // 176 at page 24 gives 8 bands. At 400 px the grid uses the stepper: all band buttons are
    // hidden, a label shows the band, and prev is disabled on the first band.
    grid.set_count(176);
    QCoreApplication::processEvents();
    QCOMPARE(grid.bands().size(), 8);
    QCOMPARE(grid.band_mode(), QStringLiteral("stepper"));
    for (const QPushButton* button : grid.band_buttons())
        QVERIFY(button->isHidden());
    QVERIFY(grid.band_label()->isVisible());
    QVERIFY(!grid.prev_band_button()->isEnabled());
    QVERIFY(grid.next_band_button()->isEnabled());

    tap(grid.next_band_button());
    const QString full = QStringLiteral("25–48   ·   2/8");
    // This check confirms the label is wide enough, so a different font fails here rather than at
    // the text comparison below.
    QVERIFY2(grid.band_label()->width() - 14 >= grid.band_label()->fontMetrics().horizontalAdvance(full),
             "premise: the label is wide enough for the full form");
    QCOMPARE(grid.band_label()->text(), full);
    QCOMPARE(grid.band_label()->toolTip(), QStringLiteral("2 / 8"));
    QCOMPARE(visible_numbers(grid).first(), QStringLiteral("25"));
    QVERIFY(grid.prev_band_button()->isEnabled());

    // Ten taps go past the 8 bands. The stepper stops at the last band, 169, and disables next.
    for (int i = 0; i < 10; ++i)
        tap(grid.next_band_button());
    QCOMPARE(grid.page_start(), 169);
    QVERIFY(!grid.next_band_button()->isEnabled());
    QCOMPARE(grid.band_label()->toolTip(), QStringLiteral("8 / 8"));

    // A narrow strip falls back to the short form.
    RangeGrid narrow;
    // At 190 px the long form does not fit, so the label shows only the band's range.
    QVERIFY(show_fixed(&narrow, 190, 300));
    narrow.set_count(176);
    QCoreApplication::processEvents();
    QCOMPARE(narrow.band_mode(), QStringLiteral("stepper"));
    const QString narrow_full = QStringLiteral("1–%1   ·   1/%2")
                                    .arg(narrow.page_size())
                                    .arg(narrow.bands().size());
    QVERIFY2(narrow.band_label()->width() - 14
                 < narrow.band_label()->fontMetrics().horizontalAdvance(narrow_full),
             "premise: the label is too narrow for the full form");
    QCOMPARE(narrow.band_label()->text(), band_text(1, narrow.page_size()));
}

void TestWidgetsGrids::range_grid_double_tap_order()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    grid.set_count(20);
    QStringList log;
    connect(&grid, &RangeGrid::selected, this, [&](int n) { log << QStringLiteral("selected %1").arg(n); });
    connect(&grid, &RangeGrid::activated, this, [&](int n) { log << QStringLiteral("activated %1").arg(n); });
    double_tap(number_button(grid, 7));
    // The expected log places activated between the two selected signals, and the number ends
    // current and checked.
    QCOMPARE(log, QStringList({"selected 7", "activated 7", "selected 7"}));
    QCOMPARE(grid.current(), std::optional<int>(7));
    QCOMPARE(checked_numbers(grid), QStringList({"7"}));
}

void TestWidgetsGrids::range_grid_wheel_single_page()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    grid.set_count(31, 3);
    QVERIFY(grid.bands().isEmpty());
    QSignalSpy selected(&grid, &RangeGrid::selected);

    // Over a number button: the event reaches the grid.
    QVERIFY(wheel(number_button(grid, 10), -120));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), 4);
    QCOMPARE(checked_numbers(grid), QStringList({"4"}));
    // A large delta is still one step.
    QVERIFY(wheel(&grid, 480));
    // A positive delta of 480 is still one step back, to 3.
    QCOMPARE(selected.last().at(0).toInt(), 3);

    grid.set_current(31);
    QVERIFY(wheel(&grid, -120));  // nothing beyond 31, but the event is used
    // The count stays 2 because nothing was emitted at the top.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(grid.current(), std::optional<int>(31));
}

void TestWidgetsGrids::range_grid_wheel_paged()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    grid.set_count(50, 5);
    QSignalSpy selected(&grid, &RangeGrid::selected);
    // With several pages, the wheel moves one band at a time and stops at the last band. It never
    // changes the current number or emits.
    QVERIFY(wheel(&grid, -120));
    QCOMPARE(grid.page_start(), 25);
    QVERIFY(wheel(&grid, -120));
    QCOMPARE(grid.page_start(), 49);
    QVERIFY(wheel(&grid, -120));  // at the last band: nothing more
    QCOMPARE(grid.page_start(), 49);
    QVERIFY(wheel(&grid, 120));
    QCOMPARE(grid.page_start(), 25);
    QCOMPARE(grid.current(), std::optional<int>(5));
    QCOMPARE(selected.count(), 0);
}

void TestWidgetsGrids::range_grid_empty()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    grid.set_count(50, 5);
    // A count of 0 hides every number and the band strip.
    grid.set_count(0);
    QVERIFY(visible_numbers(grid).isEmpty());
    QVERIFY(!grid.band_strip()->isVisible());
    QVERIFY(grid.bands().isEmpty());
    // set_current on an empty grid is kept, but it shows nothing.
    grid.set_current(5);
    QCOMPARE(grid.current(), std::optional<int>(5));
    QVERIFY(visible_numbers(grid).isEmpty());
    QVERIFY(!wheel(&grid, -120));  // an empty grid leaves the wheel alone

    grid.set_count(-3);
    // A negative count is stored as 0.
    QCOMPARE(grid.count(), 0);
}

void TestWidgetsGrids::range_grid_absurd_counts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    // A typo row in a hand-made database ("43 3 170000") and worse.
    QTest::newRow("170000") << 170000 << QSize(400, 300);
    QTest::newRow("999999 small") << 999999 << QSize(150, 140);
    QTest::newRow("int max") << std::numeric_limits<int>::max() << QSize(400, 300);
    QTest::newRow("int max small") << std::numeric_limits<int>::max() << QSize(150, 140);
}

void TestWidgetsGrids::range_grid_absurd_counts()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, size.width(), size.height()));
    grid.set_count(count, count);
    QCoreApplication::processEvents();

    // The grid holds a bounded number of numbers and widgets, however large the count.
    QCOMPARE(grid.count(), RangeGrid::MAX_COUNT);
    QCOMPARE(grid.bands().last().second, RangeGrid::MAX_COUNT);
    QCOMPARE(grid.band_mode(), QStringLiteral("stepper"));
    QVERIFY2(grid.band_buttons().size() <= size.width() / 20, qPrintable(QString::number(grid.band_buttons().size())));
    QVERIFY(grid.number_buttons().size() <= grid.page_size());
    QCOMPARE(grid.page_start(), 1);   // the current number is beyond the grid

    grid.set_current(std::numeric_limits<int>::max());
    // With the current number past MAX_COUNT, the next band button and the wheel each still
    // advance by exactly one page.
    tap(grid.next_band_button());
    QCOMPARE(grid.page_start(), 1 + grid.page_size());
    QVERIFY(wheel(&grid, -120));
    QCOMPARE(grid.page_start(), 1 + 2 * grid.page_size());

    // One page and a current number at the very top: the wheel steps nowhere.
    grid.set_count(10, std::numeric_limits<int>::max());
    QSignalSpy selected(&grid, &RangeGrid::selected);
    wheel(&grid, -120);
    wheel(&grid, 120);
    // Only the missing selected signal is checked, in both wheel directions. Stepping down from
    // INT_MAX would pass the int range.
    QCOMPARE(selected.count(), 0);
}

void TestWidgetsGrids::range_grid_minimum_size()
{
    RangeGrid grid;
    QVERIFY(show_fixed(&grid, 400, 300));
    // The hint is 149 x 130 for both an empty grid and 10 numbers. 150 numbers need 184 px of
    // height, and going back to 10 restores 130.
    QCOMPARE(grid.minimumSizeHint(), QSize(149, 130));
    grid.set_count(150);
    QCOMPARE(grid.minimumSizeHint(), QSize(149, 184));
    grid.set_count(10);
    QCOMPARE(grid.minimumSizeHint(), QSize(149, 130));
    for (const TapButton* button : grid.number_buttons()) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Number buttons refuse focus, and each is between FLOOR_H and 92 px high.
        QVERIFY(button->height() >= FLOOR_H && button->height() <= 92);
    }
    // Every push button in the grid refuses focus, the band and stepper buttons included.
    for (const QPushButton* button : grid.findChildren<QPushButton*>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(TestWidgetsGrids)
#include "test_widgets_grids.moc"
