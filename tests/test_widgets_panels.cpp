// The verse reader, the stage tabs and selector block, and the three small
// controls, driven as an operator would: taps, double taps, held arrows.

#include "theme.h"
#include "widget_input.h"
#include "widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>

using namespace versalume;
using namespace versalume::testing;

namespace {

// Counts every polish of a verse row or of its labels: the cost of a restyle.
class CountingStyle : public QProxyStyle {
public:
    // The proxy wraps Fusion, so every widget's look comes from one fixed base style whatever the
    // platform default; only polish is intercepted.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void polish(QWidget* widget) override
    {
        // A polish counts when the widget is a VerseRow or a direct child of one. A row restyled
        // with its number and text label therefore adds three, and the restyle test expects six
        // for two rows. qobject_cast of a null parent yields null, so top-level widgets simply do
        // not count.
        if (qobject_cast<VerseRow*>(widget) || qobject_cast<VerseRow*>(widget->parentWidget()))
            ++row_polishes;
        // The base polish runs after the count in every case, so counting never changes how a
        // widget looks.
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    // Shared by all tests through one style instance, so each test resets it right before the step
    // it measures.
    int row_polishes = 0;
};

// Verses are keyed 1..count, each with a one-line text carrying its number; count 3 gives keys 1,
// 2 and 3, and count 0 gives an empty chapter.
Chapter short_verses(int count)
{
    Chapter verses;
    for (int v = 1; v <= count; ++v)
        verses.insert(v, QStringLiteral("Verse %1 of a chapter.").arg(v));
    return verses;
}

// Lets the reader's deferred centring run.
void settle()
{
    // Several passes rather than one, so events posted while an earlier pass runs are also
    // delivered before the test reads positions.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Where a row sits in the reader's viewport.
int top_in_viewport(const VerseReader& reader, int verse)
{
    // A row's y is in the scrolled content's coordinates, so subtracting the bar value gives its
    // offset from the viewport top: a row at y 900 with the bar at 750 sits 150 px down.
    return reader.row(verse)->y() - reader.scroll_area()->verticalScrollBar()->value();
}

// The codes ro_a and en_b are what the translation bar tests pass as top and bottom picks; the
// last field is empty in both.
QList<Translation> two_translations()
{
    return {{1, QStringLiteral("ro_a"), QStringLiteral("ro"), QStringLiteral("Română A"), QString()},
            {2, QStringLiteral("en_b"), QStringLiteral("en"), QStringLiteral("English B"), QString()}};
}

// Key and title pairs in book, chapter, verse order; tabs and show_stage take the keys, the
// buttons display the titles.
StageList three_stages()
{
    return {{QStringLiteral("book"), QStringLiteral("CARTE")},
            {QStringLiteral("chapter"), QStringLiteral("CAPITOL")},
            {QStringLiteral("verse"), QStringLiteral("VERSET")}};
}

// Every item has book 43 and chapter 3, with verses 1..count and one shared label, so only the
// label decides a chip's width.
QList<HistoryItem> history(int count, const QString& label)
{
    QList<HistoryItem> items;
    for (int i = 1; i <= count; ++i)
        items.append({43, 3, i, label});
    return items;
}

} // namespace

// QTest runs each private slot as a test function, in declaration order, with initTestCase first.
class TestWidgetsPanels : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any widget is built.
    void initTestCase();

    void reader_rows_follow_the_chapter();
    void reader_centres_the_current_verse();
    void reader_tall_verse_sits_below_the_top();
    void reader_same_chapter_only_moves_the_mark();
    void reader_verse_change_restyles_two_rows();
    void reader_taps_and_double_taps();
    void reader_drag_scrolls_without_selecting();
    void reader_arrows_step_and_repeat();
    void reader_header_widget();
    void reader_minimum_size();

    void selector_block_stages();
    void stage_tabs_values_and_titles();

    void segmented_control();
    void history_strip_budget();
    void history_strip_rebuilds_on_wide_resizes();
    void history_strip_chip_recalls_its_item();
    void history_strip_never_cuts_a_chip();
    void elided_label_keeps_both_ends();
    void translation_bar_loading_and_choices();
    void translation_bar_swap();

private:
    // Set once in initTestCase and handed to QApplication::setStyle, which takes ownership; tests
    // only read and reset its counter through it.
    CountingStyle* style_ = nullptr;
};

void TestWidgetsPanels::initTestCase()
{
    style_ = new CountingStyle;
    // Installed before any widget exists, so every widget the tests build is polished through the
    // counter.
    QApplication::setStyle(style_);
}

// ---- Verse reader ----

void TestWidgetsPanels::reader_rows_follow_the_chapter()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    // Verse 3 is absent, so the keys are 1, 2 and 4: rows must follow the keys, not a running
    // count.
    const Chapter gaps{{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {4, QStringLiteral("d")}};
    reader.set_chapter(QStringLiteral("Ioan 3"), gaps, 2);
    settle();
    QCOMPARE(reader.title->text(), QStringLiteral("Ioan 3"));
    QCOMPARE(reader.title->objectName(), QStringLiteral("readerTitle"));
    // Only the visible rows of the pool, in pool order; rows the chapter does not use stay in the
    // pool hidden.
    QList<int> order;
    for (const VerseRow* row : reader.row_pool())
        if (!row->isHidden())
            order << row->number();
    QCOMPARE(order, QList<int>({1, 2, 4}));
    QVERIFY(reader.row(1)->y() < reader.row(2)->y());
    QVERIFY(reader.row(2)->y() < reader.row(4)->y());
    QCOMPARE(reader.row(4)->text_label()->text(), QStringLiteral("d"));
    // The third argument of set_chapter names the current verse, here 2, which becomes the active
    // row.
    QCOMPARE(reader.active_row(), reader.row(2));
    QCOMPARE(reader.row(2)->property("active").toString(), QStringLiteral("true"));

    // A verse the chapter lacks marks nothing and does not scroll.
    reader.set_current(3);
    settle();
    QCOMPARE(reader.active_row(), nullptr);
    QCOMPARE(reader.row(2)->property("active").toString(), QStringLiteral("false"));
    QCOMPARE(reader.scroll_area()->verticalScrollBar()->value(), 0);

    // A longer chapter grows the pool; a shorter one hides what it does not use.
    reader.set_chapter(QStringLiteral("Ioan 4"), short_verses(30));
    settle();
    // Thirty verses after three: the pool grows to one row per verse.
    QCOMPARE(reader.row_pool().size(), 30);
    // An empty title and chapter with no current argument clear the title and the mark, and
    // current becomes nullopt.
    reader.set_chapter(QString(), Chapter());
    settle();
    QCOMPARE(reader.title->text(), QString());
    QCOMPARE(reader.active_row(), nullptr);
    QCOMPARE(reader.current(), std::nullopt);
    for (const VerseRow* row : reader.row_pool())
        QVERIFY(row->isHidden());
    // The pool does not shrink: its 30 rows are kept for reuse, all hidden.
    QCOMPARE(reader.row_pool().size(), 30);
}

void TestWidgetsPanels::reader_centres_the_current_verse()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    QScrollBar* bar = reader.scroll_area()->verticalScrollBar();
    // Both bars are off, yet the vertical bar still holds the scroll position, which the checks
    // read.
    QCOMPARE(reader.scroll_area()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reader.scroll_area()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Sixty short verses overflow a 300 px reader, as the premise checks; verse 1 current keeps
    // the view at the top.
    reader.set_chapter(QStringLiteral("Psalmi 119"), short_verses(60), 1);
    settle();
    QVERIFY2(bar->maximum() > 0, "premise: the chapter is taller than the viewport");
    QCOMPARE(bar->value(), bar->minimum());

    // The last verse cannot be centred past the end, so the position clamps at the maximum.
    reader.set_current(60);
    settle();
    QCOMPARE(bar->value(), bar->maximum());

    // A verse in the middle: its middle in the middle of the viewport.
    reader.set_current(30);
    settle();
    const int viewport = reader.scroll_area()->viewport()->height();
    const VerseRow* row = reader.row(30);
    // The row's middle in viewport coordinates minus the viewport's middle, with 1 px allowed for
    // integer halving. With a top of 120, a height of 40 and a viewport of 280, the result is 120
    // + 20 - 140 = 0.
    QVERIFY(qAbs(top_in_viewport(reader, 30) + row->height() / 2 - viewport / 2) <= 1);
    QVERIFY(row->isVisible());

    // Without centring the mark moves and the passage stays.
    const int before = bar->value();
    // The false second argument turns off centring, so the mark moves to verse 2 while the bar
    // keeps its value.
    reader.set_current(2, false);
    settle();
    QCOMPARE(bar->value(), before);
    QCOMPARE(reader.active_row(), reader.row(2));

    // A resize re-centres on the current verse.
    reader.set_current(45);
    settle();
    // A smaller viewport: after settling, verse 45 must be centred again for the new height.
    reader.setFixedSize(500, 200);
    settle();
    QVERIFY(qAbs(top_in_viewport(reader, 45) + reader.row(45)->height() / 2
                 - reader.scroll_area()->viewport()->height() / 2) <= 1);
}

void TestWidgetsPanels::reader_tall_verse_sits_below_the_top()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 400, 250));
    Chapter verses = short_verses(40);
    // Verse 20 is the phrase repeated 60 times, so at 400 px wide its row wraps taller than the
    // viewport, as the premise checks.
    verses[20] = QStringLiteral("a long verse of many words ").repeated(60);
    reader.set_chapter(QStringLiteral("x"), verses, 20);
    settle();
    QVERIFY2(reader.row(20)->height() >= reader.scroll_area()->viewport()->height(),
             "premise: verse 20 is taller than the viewport");
    // A row too tall to centre is placed with its top 6 px below the viewport top instead.
    QCOMPARE(top_in_viewport(reader, 20), 6);
}

void TestWidgetsPanels::reader_same_chapter_only_moves_the_mark()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    const Chapter verses = short_verses(60);
    reader.set_chapter(QStringLiteral("Ps 1"), verses, 5);
    settle();
    // A rebuild would write the number again; a marker shows it did not.
    reader.row(1)->number_label()->setText(QStringLiteral("kept"));

    // Same title and the very same Chapter object with current 50: the marker survives, so no
    // rebuild happened.
    reader.set_chapter(QStringLiteral("Ps 1"), verses, 50);  // the very same table
    settle();
    QCOMPARE(reader.row(1)->number_label()->text(), QStringLiteral("kept"));
    // A freshly built chapter with equal contents also counts as the same chapter, so comparison
    // is by contents. The mark ends on 40 and verse 5 no longer carries it.
    reader.set_chapter(QStringLiteral("Ps 1"), short_verses(60), 40);  // equal contents
    settle();
    QCOMPARE(reader.row(1)->number_label()->text(), QStringLiteral("kept"));
    QCOMPARE(reader.row(5)->property("active").toString(), QStringLiteral("false"));
    QCOMPARE(reader.row(40)->property("active").toString(), QStringLiteral("true"));
    // The text label carries the active property too, so its own style follows the row's.
    QCOMPARE(reader.row(40)->text_label()->property("active").toString(), QStringLiteral("true"));
    // Even without a rebuild, the new current verse is centred.
    QVERIFY(qAbs(top_in_viewport(reader, 40) + reader.row(40)->height() / 2
                 - reader.scroll_area()->viewport()->height() / 2) <= 1);

    Chapter changed = verses;
    changed[1] = QStringLiteral("another text");
    // One changed verse text and a new title force a rebuild, which writes 1 back over the marker;
    // it is checked without settle, so the rebuild does not wait for events.
    reader.set_chapter(QStringLiteral("Ps 2"), changed, 1);
    QCOMPARE(reader.row(1)->number_label()->text(), QStringLiteral("1"));
}

void TestWidgetsPanels::reader_verse_change_restyles_two_rows()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 600, 400));
    // 176 verses with verse 10 current, so moving to 11 touches two neighbouring rows among many.
    reader.set_chapter(QStringLiteral("Psalmi 119"), short_verses(176), 10);
    settle();

    // Reset right before the move, so only its polishes count.
    style_->row_polishes = 0;
    reader.set_current(11);
    settle();
    // The row that loses the box and the row that gains it, each with its
    // number and text label.
    QCOMPARE(style_->row_polishes, 6);

    style_->row_polishes = 0;
    // Setting the verse that is already current restyles nothing; checked without settle, since
    // nothing should even be queued.
    reader.set_current(11);
    QCOMPARE(style_->row_polishes, 0);

    // Boxing a verse reflows nothing: every row keeps its place and size,
    // the two restyled ones included.
    reader.set_chapter(QStringLiteral("Psalmi 119"), short_verses(176), 10);
    // The same contents again keep the pool; the theme's stylesheet at scale 1.0, named dark, is
    // applied before geometries are recorded, so the box is drawn with real styling.
    reader.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    settle();
    // Geometry of every row, at index verse - 1, taken while verse 10 is boxed.
    QList<QRect> before;
    for (int v = 1; v <= 176; ++v)
        before.append(reader.row(v)->geometry());
    // A neighbour, a verse near the end and the first verse: after each move, all 176 geometries
    // must match those recorded.
    for (const int verse : {11, 170, 1}) {
        reader.set_current(verse);
        settle();
        for (int v = 1; v <= 176; ++v)
            QCOMPARE(reader.row(v)->geometry(), before.at(v - 1));
    }
}

void TestWidgetsPanels::reader_taps_and_double_taps()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    reader.set_chapter(QStringLiteral("Ioan 3"), short_verses(20), 1);
    settle();
    QStringList log;
    // Both signals log into one list, so the test sees their relative order.
    connect(&reader, &VerseReader::selected, this, [&](int v) { log << QStringLiteral("selected %1").arg(v); });
    connect(&reader, &VerseReader::activated, this, [&](int v) { log << QStringLiteral("activated %1").arg(v); });

    // A single tap on row 3 emits selected once and makes verse 3 current and active.
    tap(reader.row(3));
    QCOMPARE(log, QStringList({"selected 3"}));
    QCOMPARE(reader.current(), std::optional<int>(3));
    QCOMPARE(reader.active_row(), reader.row(3));

    log.clear();
    // A double tap on the row's text label still reaches the row; the expected order is selected,
    // activated, then selected again, all for verse 4.
    double_tap(reader.row(4)->text_label());
    QCOMPARE(log, QStringList({"selected 4", "activated 4", "selected 4"}));
    QCOMPARE(reader.active_row(), reader.row(4));
}

void TestWidgetsPanels::reader_drag_scrolls_without_selecting()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    reader.set_chapter(QStringLiteral("Ps"), short_verses(80), 1);
    settle();
    // Only selected is spied on: a drag must scroll without selecting any verse.
    QSignalSpy selected(&reader, &VerseReader::selected);
    QScrollBar* bar = reader.scroll_area()->verticalScrollBar();
    QWindow* window = reader.windowHandle();
    // A press 250 px down the viewport, mapped into reader coordinates since the events go to the
    // reader's window.
    QPoint at = reader.scroll_area()->viewport()->mapTo(&reader, QPoint(100, 250));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // Twenty moves of 10 px upward, 200 px in all, dragging the content up.
    for (int i = 0; i < 20; ++i) {
        at.ry() -= 10;
        QTest::qWait(15);  // the scroller measures real time between moves
        QTest::mouseMove(window, at);
    }
    // The scroll may go on after release, so the check waits up to 2000 ms for the bar to leave 0.
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, 10);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 2000);
    QCOMPARE(selected.count(), 0);
}

void TestWidgetsPanels::reader_arrows_step_and_repeat()
{
    VerseReader reader;
    QVERIFY(show_fixed(&reader, 500, 300));
    reader.set_chapter(QStringLiteral("x"), short_verses(5), 2);
    QSignalSpy stepped(&reader, &VerseReader::stepped);
    tap(reader.up);
    tap(reader.down);
    QCOMPARE(stepped.count(), 2);
    QCOMPARE(stepped.at(0).at(0).toInt(), -1);
    QCOMPARE(stepped.at(1).at(0).toInt(), +1);
    // The arrows only report steps of -1 and +1; the current verse stays 2, so moving it is left
    // to whoever listens to stepped.
    QCOMPARE(reader.current(), std::optional<int>(2));
    QCOMPARE(reader.up->objectName(), QStringLiteral("arrowButton"));
    QCOMPARE(reader.up->focusPolicy(), Qt::NoFocus);
    // The 52 px width matches the 52 * scale term of the minimum size at scale 1.0.
    QCOMPARE(reader.up->width(), 52);

    // Held down: the first repeat after 500 ms, then every 180 ms.
    stepped.clear();
    // Pressed through the window and held 950 ms before release, long enough for several repeats.
    QWindow* window = reader.windowHandle();
    const QPoint at = reader.down->mapTo(&reader, reader.down->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::qWait(950);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // Repeats at 500, 680 and 860 ms give three within 950 ms; the bound of 3 to 5 leaves slack
    // for timer timing.
    QVERIFY2(stepped.count() >= 3 && stepped.count() <= 5, qPrintable(QString::number(stepped.count())));
    for (const QList<QVariant>& args : stepped)
        QCOMPARE(args.at(0).toInt(), +1);
}

void TestWidgetsPanels::reader_header_widget()
{
    VerseReader reader;
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    // The header widget is reparented into the reader.
    reader.set_header_widget(first);
    QCOMPARE(first->parentWidget(), &reader);
    // Replacing it detaches the previous widget, leaving its parent null, without deleting it.
    reader.set_header_widget(second);
    QCOMPARE(first->parentWidget(), nullptr);
    QCOMPARE(second->parentWidget(), &reader);
    QCOMPARE(reader.header_widget(), second);
    QVERIFY(show_fixed(&reader, 500, 300));
    QVERIFY(second->isVisible());
    // At the right end of the title row.
    QVERIFY(second->geometry().right() > reader.width() - 20);
    // It sits above the scroll area, in the title row rather than among the verses.
    QVERIFY(second->y() < reader.scroll_area()->y());
    // A null header removes the current one and detaches it as well.
    reader.set_header_widget(nullptr);
    QCOMPARE(second->parentWidget(), nullptr);
    // Both labels are parentless by now, so the test deletes them itself.
    delete first;
    delete second;
}

void TestWidgetsPanels::reader_minimum_size()
{
    for (const double scale : {1.0, 2.0}) {
        // The scale multiplies only the fixed pixel terms below; the text terms come from the
        // reader's font metrics.
        VerseReader reader(scale);
        const QFontMetrics fm = reader.fontMetrics();
        // Number column: the advance of three digits plus 4 px.
        const int number = fm.horizontalAdvance(QStringLiteral("000")) + 4;
        // Number column, 32 average characters of text, then 52 and 56 scaled and each truncated
        // to int; at scale 2.0 these add 104 and 112.
        const int width = number + 32 * fm.averageCharWidth() + int(52 * scale) + int(56 * scale);
        // A row is three lines plus 16 scaled px, and the height hint is three such rows plus 40
        // scaled px.
        const int row = 3 * fm.lineSpacing() + int(16 * scale);
        QCOMPARE(reader.minimumSizeHint(), QSize(width, 3 * row + int(40 * scale)));
    }
}

// ---- Stage tabs and selector block ----

void TestWidgetsPanels::selector_block_stages()
{
    auto* book = new QWidget;
    auto* chapter = new QWidget;
    auto* verse = new QWidget;
    // Pages are given in stage order, so book, chapter and verse map to the three keys; the first
    // stage starts shown and checked.
    SelectorBlock block(three_stages(), {book, chapter, verse});
    QVERIFY(show_fixed(&block, 600, 400));
    QCOMPARE(block.stage(), QStringLiteral("book"));
    QVERIFY(block.tabs->tab(QStringLiteral("book"))->isChecked());
    QCOMPARE(block.stack()->currentWidget(), book);

    // Each signal in a log of its own: the block itself listens to picked
    // first, so across the two the order depends on who connected first.
    QStringList log;
    connect(block.tabs, &StageTabs::picked, this, [&](const QString& k) { log << "picked " + k; });
    QSignalSpy stage_changed(&block, &SelectorBlock::stage_changed);
    // Joins the picked log and the stage_changed keys with picked entries first, whatever order
    // the two signals really came in.
    const auto stages = [&] {
        QStringList keys;
        for (const QList<QVariant>& args : std::as_const(stage_changed))
            keys << "stage " + args.at(0).toString();
        return log + keys;
    };

    tap(block.tabs->tab(QStringLiteral("chapter")));
    QCOMPARE(stages(), QStringList({"picked chapter", "stage chapter"}));
    QCOMPARE(block.stack()->currentWidget(), chapter);
    QVERIFY(block.tabs->tab(QStringLiteral("chapter"))->isChecked());
    QVERIFY(!block.tabs->tab(QStringLiteral("book"))->isChecked());

    // The stage already shown: only picked.
    log.clear();
    stage_changed.clear();
    tap(block.tabs->tab(QStringLiteral("chapter")));
    QCOMPARE(stages(), QStringList({"picked chapter"}));

    // An unreachable stage does not react.
    log.clear();
    // An unreachable tab is disabled, as the isEnabled check below shows, so a tap on it emits
    // neither signal.
    block.tabs->set_reachable(QStringLiteral("verse"), false);
    tap(block.tabs->tab(QStringLiteral("verse")));
    QCOMPARE(stages(), QStringList());
    QCOMPARE(block.stage(), QStringLiteral("chapter"));

    // show_stage: the shown stage or an unknown key change nothing.
    block.show_stage(QStringLiteral("chapter"));
    block.show_stage(QStringLiteral("psalm"));
    QCOMPARE(stages(), QStringList());
    QCOMPARE(block.stage(), QStringLiteral("chapter"));

    // Disabling the shown stage leaves its page shown.
    block.tabs->set_reachable(QStringLiteral("verse"), true);
    // show_stage emits stage_changed only; picked comes just from taps.
    block.show_stage(QStringLiteral("verse"));
    QCOMPARE(stages(), QStringList({"stage verse"}));
    // Making the shown stage unreachable disables its tab, but the tab stays checked and its page
    // stays current.
    block.tabs->set_reachable(QStringLiteral("verse"), false);
    QCOMPARE(block.stage(), QStringLiteral("verse"));
    QVERIFY(!block.tabs->tab(QStringLiteral("verse"))->isEnabled());
    QVERIFY(block.tabs->tab(QStringLiteral("verse"))->isChecked());

    // Every button in the tab bar, found by type.
    for (QPushButton* tab : block.tabs->findChildren<QPushButton*>()) {
        QCOMPARE(tab->focusPolicy(), Qt::NoFocus);
        QCOMPARE(tab->objectName(), QStringLiteral("stageTab"));
    }
}

void TestWidgetsPanels::stage_tabs_values_and_titles()
{
    StageTabs tabs(three_stages());
    QPushButton* chapter = tabs.tab(QStringLiteral("chapter"));
    // A value follows the title after two spaces, a middle dot and two spaces; an empty value
    // restores the bare title.
    tabs.set_value(QStringLiteral("chapter"), QStringLiteral("3"));
    QCOMPARE(chapter->text(), QStringLiteral("CAPITOL  ·  3"));
    tabs.set_value(QStringLiteral("chapter"), QString());
    QCOMPARE(chapter->text(), QStringLiteral("CAPITOL"));
    // An unknown key has no tab, so the call changes nothing.
    tabs.set_value(QStringLiteral("psalm"), QStringLiteral("3"));  // ignored

    // After set_titles the book tab shows only BOOK, so this value does not survive the retitle.
    tabs.set_value(QStringLiteral("book"), QStringLiteral("Ioan"));
    // The map lacks verse, so that tab falls back to its key.
    tabs.set_titles({{QStringLiteral("book"), QStringLiteral("BOOK")},
                     {QStringLiteral("chapter"), QStringLiteral("CHAPTER")}});
    QCOMPARE(tabs.tab(QStringLiteral("book"))->text(), QStringLiteral("BOOK"));
    // A stage without a title shows its key.
    QCOMPARE(tabs.tab(QStringLiteral("verse"))->text(), QStringLiteral("verse"));
    tabs.set_value(QStringLiteral("verse"), QStringLiteral("16"));
    QCOMPARE(tabs.tab(QStringLiteral("verse"))->text(), QStringLiteral("verse  ·  16"));

    // set_current checks one tab, ignores unknown keys, emits nothing.
    QSignalSpy picked(&tabs, &StageTabs::picked);
    tabs.set_current(QStringLiteral("verse"));
    tabs.set_current(QStringLiteral("psalm"));
    QCOMPARE(tabs.current(), QStringLiteral("verse"));
    QVERIFY(tabs.tab(QStringLiteral("verse"))->isChecked());
    QVERIFY(!tabs.tab(QStringLiteral("book"))->isChecked());
    QCOMPARE(picked.count(), 0);

    // With no stages, current is an empty string.
    StageTabs none({});
    QCOMPARE(none.current(), QString());
}

// ---- Segmented control, history strip, translation bar ----

void TestWidgetsPanels::segmented_control()
{
    // Options are key and label pairs; the first key starts current and checked.
    SegmentedControl control({{QStringLiteral("canonical"), QStringLiteral("Canonic")},
                              {QStringLiteral("alpha"), QStringLiteral("A-Z")}});
    QVERIFY(show_fixed(&control, 300, 60));
    QCOMPARE(control.current(), QStringLiteral("canonical"));
    QVERIFY(control.button(QStringLiteral("canonical"))->isChecked());
    QSignalSpy changed(&control, &SegmentedControl::changed);

    // Tapping the segment that is already current still emits changed with its key.
    tap(control.button(QStringLiteral("canonical")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("canonical"));
    tap(control.button(QStringLiteral("alpha")));
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("alpha"));
    QVERIFY(!control.button(QStringLiteral("canonical"))->isChecked());

    // set_current emits nothing: the count stays at 2 through both calls.
    control.set_current(QStringLiteral("canonical"));
    QVERIFY(control.button(QStringLiteral("canonical"))->isChecked());
    // An unknown key becomes current and unchecks every button.
    control.set_current(QStringLiteral("other"));  // current, though no button shows it
    QCOMPARE(control.current(), QStringLiteral("other"));
    QVERIFY(!control.button(QStringLiteral("canonical"))->isChecked());
    QVERIFY(!control.button(QStringLiteral("alpha"))->isChecked());
    QCOMPARE(changed.count(), 2);

    // New labels replace the buttons; the given key stays current.
    control.set_options({{QStringLiteral("canonical"), QStringLiteral("Bible")},
                         {QStringLiteral("alpha"), QStringLiteral("Alpha")}},
                        QStringLiteral("alpha"));
    // Exactly two buttons: the old ones are replaced, not added to, and set_options with a key
    // emits nothing.
    QCOMPARE(control.findChildren<QPushButton*>().size(), 2);
    QCOMPARE(control.button(QStringLiteral("alpha"))->text(), QStringLiteral("Alpha"));
    QVERIFY(control.button(QStringLiteral("alpha"))->isChecked());
    QCOMPARE(control.button(QStringLiteral("alpha"))->objectName(), QStringLiteral("segButton"));
    QCOMPARE(control.button(QStringLiteral("alpha"))->focusPolicy(), Qt::NoFocus);
    QCOMPARE(changed.count(), 2);

    // With no options, current becomes empty.
    control.set_options({});
    QCOMPARE(control.current(), QString());
}

void TestWidgetsPanels::history_strip_budget()
{
    QWidget window;
    window.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    auto* strip = new HistoryStrip(&window);
    // Measures a chip as the strip styles it: a button named chipButton under the window's
    // stylesheet.
    const auto chip_width = [&window](const QString& label) {
        QPushButton probe(label, &window);
        probe.setObjectName(QStringLiteral("chipButton"));
        return probe.sizeHint().width();
    };
    // Chips fitting a budget: the first always; then each while used + w <= budget.
    const auto fitting = [](int budget, int w) { return qMax(1, (budget - w) / (w + 6) + 1); };

    const int wide = chip_width(QStringLiteral("Ps 119:176"));
    // At zero width the strip still budgets 900 px, as the expected count shows.
    strip->resize(0, 40);
    strip->set_items(history(14, QStringLiteral("Ps 119:176")));
    QVERIFY2(fitting(900, wide) < 14, "premise: not all 14 chips fit 900 px");
    // n chips of width w with 6 px gaps take n*w + (n-1)*6. With w 90 and a 900 px budget,
    // (900-90)/96 + 1 gives 9 chips, taking 858 px.
    QCOMPARE(strip->chips().size(), fitting(900, wide));

    // Short chips, so that the budget's 120 px floor holds one more of them.
    const int w = chip_width(QStringLiteral("1"));
    // 100 px is below the floor, so the budget becomes 120 px.
    strip->resize(100, 40);
    strip->set_items(history(14, QStringLiteral("1")));
    QVERIFY2(fitting(120, w) != fitting(100, w), "premise: the 120 px floor makes a difference");
    QCOMPARE(strip->chips().size(), fitting(120, w));

    // A first chip wider than the budget still shows, alone.
    QList<HistoryItem> items = history(3, QStringLiteral("1"));
    items[0].label = QStringLiteral("Cântarea Cântărilor 8:14 ").repeated(4);
    strip->resize(200, 40);
    strip->set_items(items);
    QCOMPARE(strip->chips().size(), 1);
    // The chip keeps its full label, not a shortened one.
    QCOMPARE(strip->chips().first()->text(), items[0].label);

    // After a chip that does not fit, shorter ones are not tried.
    strip->resize(2 * w + 6 + 40, 40);
    items = history(4, QStringLiteral("1"));
    items[1].label = QStringLiteral("1 Tesaloniceni 5:16-18 a long label");
    // Room for two short chips plus 40 px, but the second item is long, so the strip stops after
    // one chip even though items 3 and 4 would fit.
    strip->set_items(items);
    QCOMPARE(strip->chips().size(), 1);

    // The strip asks for no width and its horizontal policy ignores the hint, so a layout never
    // widens it to hold chips.
    QCOMPARE(strip->sizeHint().width(), 0);
    QCOMPARE(strip->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
}

void TestWidgetsPanels::history_strip_rebuilds_on_wide_resizes()
{
    QWidget window;
    auto* strip = new HistoryStrip(&window);
    // Laid out at 600 px before items are set, so the chips are built for 600.
    strip->setGeometry(0, 0, 600, 40);
    QVERIFY(show_fixed(&window, 800, 60));
    strip->set_items(history(14, QStringLiteral("Ps 1:1")));
    QPushButton* first = strip->chips().first();

    // 40 px wider keeps the same first chip pointer: no rebuild.
    strip->resize(640, 40);
    QCOMPARE(strip->chips().first(), first);
    // Back to 600, the width of the last build: still no rebuild.
    strip->resize(600, 40);
    QCOMPARE(strip->chips().first(), first);
    // 41 px over the last build's width replaces the chips.
    strip->resize(641, 40);
    QVERIFY(strip->chips().first() != first);
}

// Every chip the strip shows is whole: after a shrink smaller than the one
// that rebuilds the strip, and after a larger touch scale's sheet.
void TestWidgetsPanels::history_strip_never_cuts_a_chip()
{
    QWidget window;
    window.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    // No margins, so the strip's width equals the window's.
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* strip = new HistoryStrip;
    row->addWidget(strip);
    QVERIFY(show_fixed(&window, 600, 200));
    QList<HistoryItem> items = history(14, QStringLiteral("Ps 119:176"));
    // A second label of another length, so the chips are not all one width.
    items[1].label = QStringLiteral("1 Corinteni 13:4-7");
    strip->set_items(items);
    // Lists each visible chip that sticks out of the strip or is narrower than its size hint; an
    // empty result means no chip is cut.
    const auto whole = [strip] {
        QStringList cut;
        for (QPushButton* chip : strip->chips()) {
            const QRect r(chip->mapTo(strip, QPoint(0, 0)), chip->size());
            if (chip->isVisible() && (!strip->rect().contains(r) || chip->width() < chip->sizeHint().width()))
                cut << QStringLiteral("%1 at %2,%3 %4x%5 (wants %6) in %7x%8").arg(chip->text()).arg(r.x()).arg(r.y()).arg(chip->width()).arg(chip->height()).arg(chip->sizeHint().width()).arg(strip->width()).arg(strip->height());
        }
        return cut.join(QStringLiteral(", "));
    };
    const int shown = strip->chips().size();
    QVERIFY(shown > 2);
    // Starting at -6, n chips add n widths and n - 1 gaps: three 80 px chips give -6 + 3*86 = 252.
    int used = -6;
    for (QPushButton* chip : strip->chips())
        used += chip->sizeHint().width() + 6;

    // Just the room the chips take; then 15 px less: less than the 40 px
    // that rebuild the strip, but past its last chip.
    window.setFixedSize(used + 5, 200);
    // With 5 px spare, the same chips stay.
    QTRY_COMPARE(strip->width(), used + 5);
    QCOMPARE(strip->chips().size(), shown);
    // Fifteen px narrower, under the 40 px that trigger a rebuild, yet the last chip no longer
    // fits, so exactly one chip must drop.
    window.setFixedSize(used - 10, 200);
    QTRY_COMPARE(strip->width(), used - 10);
    QTRY_COMPARE(whole(), QString());
    QCOMPARE(strip->chips().size(), shown - 1);

    // The scale 2.0 sheet makes chips wider, so fewer fit in the same width and none may be cut.
    window.setStyleSheet(stylesheet(2.0, QStringLiteral("dark")));
    QTRY_COMPARE(whole(), QString());
    QVERIFY(strip->chips().size() < shown - 1);
}

// A long note shows its start and its end and never asks for the width.
void TestWidgetsPanels::elided_label_keeps_both_ends()
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // Placed in a layout, so its width comes from the 200 px window, not from its text.
    auto* label = new ElidedLabel;
    row->addWidget(label);
    const QString text = QStringLiteral("The plan could not be saved: /home/operator/.config/plan.txt: Permission denied");
    label->setText(text);
    // A zero minimum width: the label never forces its parent wider.
    QCOMPARE(label->minimumSizeHint().width(), 0);
    QVERIFY(show_fixed(&window, 200, 40));
    const QString shown = label->shown_text();
    // U+2026 is the horizontal ellipsis; it sits inside the text, so both the start and the end
    // survive.
    QVERIFY2(shown.startsWith(QStringLiteral("The")) && shown.endsWith(QStringLiteral("denied")) && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    // The elided text fits inside the contents rect.
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) < label->contentsRect().width());
    // text() still returns the full text; only shown_text is shortened.
    QCOMPARE(label->text(), text);
    window.setFixedSize(1000, 40);
    // At 1000 px the whole text fits and is shown unshortened.
    QTRY_COMPARE(label->shown_text(), text);
}

void TestWidgetsPanels::history_strip_chip_recalls_its_item()
{
    HistoryStrip strip;
    QVERIFY(show_fixed(&strip, 600, 50));
    // The second item carries a fifth value, 6, which picked passes on as its fourth argument.
    strip.set_items({{43, 3, 16, QStringLiteral("Ioan 3:16")}, {19, 23, 1, QStringLiteral("Psalmi 23:1-6"), 6}});
    QCOMPARE(strip.chips().size(), 2);
    // The owner rebuilds the strip from inside the recall, as a projection does.
    connect(&strip, &HistoryStrip::picked, this, [&](int b, int c, int v) {
        // Connected before the spy, so it runs first and replaces every chip, the tapped one
        // included, while the strip is still emitting.
        strip.set_items({{b, c, v, QStringLiteral("again")}});
    });
    QSignalSpy picked(&strip, &HistoryStrip::picked);
    tap(strip.chips().at(1));
    QCOMPARE(picked.count(), 1);
    // Book, chapter and verse of the second item, then its 6.
    QCOMPARE(picked.last(), QList<QVariant>({19, 23, 1, 6}));
    // The strip survives a rebuild from within its own signal and shows the new item.
    QCOMPARE(strip.chips().first()->text(), QStringLiteral("again"));
    QCOMPARE(strip.chips().first()->objectName(), QStringLiteral("chipButton"));
    QCOMPARE(strip.chips().first()->focusPolicy(), Qt::NoFocus);
    QVERIFY(!strip.chips().first()->isCheckable());
}

void TestWidgetsPanels::translation_bar_loading_and_choices()
{
    TranslationBar bar;
    QSignalSpy changed(&bar, &TranslationBar::changed);
    // Top ro_a, bottom en_b and a label for the empty bottom choice; loading emits nothing.
    bar.set_translations(two_translations(), QStringLiteral("ro_a"), QStringLiteral("en_b"),
                         QStringLiteral("(none)"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("ro_a"), QStringLiteral("en_b")));
    QCOMPARE(bar.top->count(), 2);
    // An entry reads as the upper-cased language, a spaced middle dot, then the name.
    QCOMPARE(bar.top->itemText(0), QStringLiteral("RO  ·  Română A"));
    // The bottom list holds the empty choice first, then both translations.
    QCOMPARE(bar.bottom->count(), 3);
    QCOMPARE(bar.bottom->itemText(0), QStringLiteral("(none)"));

    // Unknown or empty codes: the first translation on top, none below.
    bar.set_translations(two_translations(), QStringLiteral("missing"), QStringLiteral("missing"));
    // Unknown codes fall back to the first translation on top and the empty choice below.
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("ro_a"), QString()));
    // Without a fourth argument the empty choice reads as an em dash.
    QCOMPARE(bar.bottom->itemText(0), QStringLiteral("—"));
    bar.set_translations(two_translations(), QString(), QString());
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("ro_a"), QString()));
    QCOMPARE(changed.count(), 0);

    // The operator's choices are reported; the same translation twice is allowed.
    bar.bottom->setCurrentIndex(bar.bottom->findData(QStringLiteral("en_b")));
    // A pick in the combo, as an operator makes it, emits changed once with the whole pair.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last(), QList<QVariant>({QStringLiteral("ro_a"), QStringLiteral("en_b")}));
    bar.bottom->setCurrentIndex(0);
    QCOMPARE(changed.last(), QList<QVariant>({QStringLiteral("ro_a"), QString()}));
    // The same code on both sides is allowed and reported.
    bar.bottom->setCurrentIndex(bar.bottom->findData(QStringLiteral("ro_a")));
    QCOMPARE(changed.last(), QList<QVariant>({QStringLiteral("ro_a"), QStringLiteral("ro_a")}));

    // Cast to QWidget so the braced list has one element type.
    for (QWidget* w : {static_cast<QWidget*>(bar.top), static_cast<QWidget*>(bar.bottom),
                       static_cast<QWidget*>(bar.swap_btn)})
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    QCOMPARE(bar.top->objectName(), QStringLiteral("translationPick"));
    QCOMPARE(bar.swap_btn->objectName(), QStringLiteral("swapButton"));
}

void TestWidgetsPanels::translation_bar_swap()
{
    TranslationBar bar;
    QVERIFY(show_fixed(&bar, 500, 60));
    // The bottom is left empty.
    bar.set_translations(two_translations(), QStringLiteral("ro_a"), QString());
    QSignalSpy changed(&bar, &TranslationBar::changed);
    // Swapping would put the empty choice on top, so the swap does nothing and emits nothing.
    tap(bar.swap_btn);  // none cannot go on top
    QCOMPARE(changed.count(), 0);
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("ro_a"), QString()));

    bar.set_translations(two_translations(), QStringLiteral("ro_a"), QStringLiteral("en_b"));
    // A full pair swaps and emits the new pair once.
    tap(bar.swap_btn);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last(), QList<QVariant>({QStringLiteral("en_b"), QStringLiteral("ro_a")}));
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("en_b"), QStringLiteral("ro_a")));
    // Calling swap directly acts like the button, and a second swap restores the first order.
    bar.swap();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(bar.pair(), qMakePair(QStringLiteral("ro_a"), QStringLiteral("en_b")));
}

// QTEST_MAIN builds the application object the widgets need and runs the class; the moc include
// supplies the meta-object for a Q_OBJECT class defined in this file.
QTEST_MAIN(TestWidgetsPanels)
#include "test_widgets_panels.moc"
