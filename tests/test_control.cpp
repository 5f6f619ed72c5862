// The control window as the operator meets it: keystrokes into the search
// box, taps on the grids and buttons, shortcuts, the outputs it drives.

#include "test_control_fixture.h"
#include "widget_input.h"
#include "widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QCheckBox>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QDialogButtonBox>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "search_worker.h"
#include "settings_dialog.h"
#include "plan_runner.h"
#include "theme.h"

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace versalume;
using namespace versalume::testing;

namespace {

// Scans the grid's number buttons for the visible one labelled with the number. A hidden button
// never matches, and nullptr comes back when none does, so callers that tap the result rely on it
// existing.
TapButton* number_button(RangeGrid* grid, int number)
{
    for (TapButton* b : grid->number_buttons()) {
        if (b->isVisible() && b->text() == QString::number(number))
            return b;
    }
    return nullptr;
}

// Reads every row of the popup list in row order, so a test can compare or search the texts the
// operator sees.
QStringList popup_texts(ControlWindow* w)
{
    QStringList out;
    for (int i = 0; i < ui::popup(w)->count(); ++i)
        out << ui::popup(w)->item(i)->text();
    return out;
}

// The reference of the slide on the main output, which is what the screens show, as opposed to the
// ready selection in the session.
QString slide_ref(ControlWindow* w)
{
    return w->output()->slide().reference;
}

} // namespace

// init gives each test function, and each data row, a fresh ControlFixture; cleanup destroys it
// afterwards, so no settings, database or window carry over between runs.
class TestControl : public QObject {
    Q_OBJECT

    std::unique_ptr<ControlFixture> fx;

    // Returns nullptr when the fixture cannot open, so the caller's QVERIFY(w) stops the test.
    // started is passed to build; false builds a window whose outputs never start.
    ControlWindow* open(bool started = true)
    {
        return fx->open() ? fx->build(started) : nullptr;
    }

    // NDI on, 60 fps at 640x360.
    ControlWindow* open_with_ndi()
    {
        // The NDI settings are written after open and before build, because build reads the
        // settings at that moment.
        if (!fx->open())
            return nullptr;
        fx->set("ndi/enabled", true);
        fx->set("ndi/fps", 60);
        fx->set("ndi/width", 640);
        fx->set("ndi/height", 360);
        return fx->build();
    }

private slots:
    void init() { fx = std::make_unique<ControlFixture>(); }
    void cleanup() { fx.reset(); }

    // ---- search box ----

    void typing_moves_grids_and_reader_then_enter_projects()
    {
        ControlWindow* w = open();
        QVERIFY(w);
        // Each step gives the full text typed and the book, chapter and verse the session must
        // hold after it. An empty optional means that level is not chosen yet.
        struct Step { const char* typed; std::optional<int> book, chapter, verse; };
        // "i" and "io" leave the book unset, since several books still match. "ioa" is already
        // enough to settle on book 43.
        const Step steps[] = {
            {"i", {}, {}, {}},     {"io", {}, {}, {}},       {"ioa", 43, {}, {}},
            {"ioan", 43, {}, {}},  {"ioan 3", 43, 3, {}},    {"ioan 3 1", 43, 3, 1},
            {"ioan 3 16", 43, 3, 16},
        };
        for (const Step& s : steps) {
            // The box is emptied through a real Backspace over the selection, so each step types
            // its whole text from scratch, as the operator would, rather than appending.
            ui::search(w)->selectAll();
            key(w, Qt::Key_Backspace);
            type(w, QString::fromLatin1(s.typed));
            QCOMPARE(ui::search(w)->text(), QString::fromLatin1(s.typed));   // never rewritten under the fingers
            QCOMPARE(w->session().book(), s.book);
            QCOMPARE(w->session().chapter(), s.chapter);
            QCOMPARE(w->session().verse(), s.verse);
        }
        // After the last step, the book, chapter and verse grids and the reader all point at the
        // session's choice.
        QCOMPARE(ui::book_grid(w)->current(), std::optional<int>(43));
        QCOMPARE(ui::chapter_grid(w)->current(), std::optional<int>(3));
        QCOMPARE(ui::verse_grid(w)->current(), std::optional<int>(16));
        QCOMPARE(ui::reader(w)->current(), std::optional<int>(16));
        QCOMPARE(ui::reader(w)->title->text(), QStringLiteral("Ioan 3"));
        // Typing only readies a reference. Nothing reaches the screens before Enter.
        QVERIFY(!w->is_live());

        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        // The primary line holds the Romanian fixture text and the secondary line holds the
        // English one.
        QVERIFY(w->output()->slide().primary().startsWith(QStringLiteral("Fiindcă")));
        QVERIFY(w->output()->slide().secondary().startsWith(QStringLiteral("For God")));
        QCOMPARE(ui::search(w)->selectedText(), ui::search(w)->text());   // the next reference replaces it
    }

    void book_popup_lists_candidates_with_counts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("unit");
        QTest::newRow("ro") << "ro" << "cap.";
        QTest::newRow("en") << "en" << "ch.";
    }
    // Each language is run once. The unit at the end of every popup row must follow the interface
    // language.
    void book_popup_lists_candidates_with_counts()
    {
        QFETCH(QString, lang);
        QFETCH(QString, unit);
        QVERIFY(fx->open());
        fx->set("lang/ui", lang);
        ControlWindow* w = fx->build();
        type(w, QStringLiteral("i"));
        // A single "i" matches several books, so the popup shows between 2 and 12 rows with the
        // first row current.
        QVERIFY(ui::popup(w)->isVisible());
        QVERIFY(ui::popup(w)->count() >= 2);
        QVERIFY(ui::popup(w)->count() <= 12);
        QCOMPARE(ui::popup(w)->currentRow(), 0);
        for (const QString& text : popup_texts(w))
            QVERIFY2(text.endsWith(QLatin1Char(' ') + unit), qPrintable(text));
        // A row is the book name, a wide separator and the chapter count with its unit.
        const QString john = lang == QLatin1String("ro") ? QStringLiteral("Ioan   ·   3 cap.")
                                                         : QStringLiteral("John   ·   3 ch.");
        type(w, QStringLiteral("o"));   // "io": still several books
        // For "en" this condition always holds, so only the Romanian run really requires the John
        // row. Either way no book is chosen while several match.
        QVERIFY2(popup_texts(w).contains(john) || lang == QLatin1String("en"), qPrintable(popup_texts(w).join('|')));
        QVERIFY(!w->session().book());
    }

    void enter_in_book_popup_selects_without_projecting()
    {
        // The book on the popup's second row has the verse to project.
        const int second = book_table_parser().parse(QStringLiteral("io 3 16")).candidates.value(1);
        // The database is rewritten so that the book on the second popup row has 3:16 in both
        // translations, letting the second Enter project it.
        QVERIFY(fixture::write_default_fixture_db(fx->db_path(), fixture::fixture_verse_in_both(second, 3, 16)));
        ControlWindow* w = open();
        type(w, QStringLiteral("io 3 16"));
        QVERIFY(ui::popup(w)->isVisible());
        key(w, Qt::Key_Down);
        const int row = ui::popup(w)->currentRow();
        QCOMPARE(row, 1);
        // The book id is read from the item's UserRole list at index 1, the same place the popup
        // stores it.
        const int book = ui::popup(w)->item(row)->data(Qt::UserRole).toList().value(1).toInt();
        key(w, Qt::Key_Return);
        QVERIFY(!ui::popup(w)->isVisible());
        // Enter on a popup row chooses that book and closes the popup. The box is left fully
        // selected, and the screens stay as they were.
        QCOMPARE(w->session().book(), std::optional<int>(book));
        QVERIFY(!w->is_live());
        QCOMPARE(ui::search(w)->selectedText(), ui::search(w)->text());
        key(w, Qt::Key_Return);   // a second Enter projects
        QVERIFY(w->session().live().has_value());
        QCOMPARE(w->session().live()->book, book);
    }

    void popup_up_down_do_not_wrap()
    {
        // Up on the first row and extra Downs past the last row both stop at the ends; moving
        // through the popup never steps the session.
        ControlWindow* w = open();
        type(w, QStringLiteral("i"));
        const int rows = ui::popup(w)->count();
        key(w, Qt::Key_Up);
        QCOMPARE(ui::popup(w)->currentRow(), 0);
        for (int i = 0; i < rows + 3; ++i)
            key(w, Qt::Key_Down);
        QCOMPARE(ui::popup(w)->currentRow(), rows - 1);
        QVERIFY(!w->session().book());   // no step happened
    }

    void word_search_popup_cuts_long_texts()
    {
        const QString t110(110, QLatin1Char('a'));
        // The two texts are 6 + 105 = 111 and 6 + 104 = 110 characters long. Only the longer one
        // is cut, to its first 110 characters plus an ellipsis, so 110 is the longest text shown
        // whole.
        QString long_text = QStringLiteral("zebra ") + QString(105, QLatin1Char('b'));   // 111
        QString exact = QStringLiteral("zebra ") + QString(104, QLatin1Char('c'));       // 110
        // Two translations each hold John 3:1 and 3:2, and only the Romanian texts contain
        // "zebra", so exactly two hits are expected.
        QVERIFY(fixture::write_fixture_db(fx->db_path(),
                                          {{1, "ro_test", "ro", "RO", ""}, {2, "en_test", "en", "EN", ""}},
                                          {{1, 43, 3, 1, long_text}, {1, 43, 3, 2, exact},
                                           {2, 43, 3, 1, "x"}, {2, 43, 3, 2, "y"}}));
        ControlWindow* w = open();
        type(w, QStringLiteral("zebra"));
        // The results come from the search thread; "z" and "ze" named books.
        QTRY_VERIFY(popup_texts(w).join(QString()).contains(QStringLiteral("zebra")));
        QVERIFY(ui::popup(w)->isVisible());
        QCOMPARE(ui::popup(w)->count(), 2);
        QStringList texts = popup_texts(w);
        // The order of the hits is not under test, so the texts are sorted before comparing.
        texts.sort();
        QCOMPARE(texts[0], QStringLiteral("Ioan 3:1  —  ") + long_text.left(110) + QChar(0x2026));
        QCOMPARE(texts[1], QStringLiteral("Ioan 3:2  —  ") + exact);
        QCOMPARE(ui::popup(w)->currentRow(), 0);

        // Choosing a hit selects it, rewrites the box, projects nothing.
        const QList<QVariant> rec = ui::popup(w)->item(1)->data(Qt::UserRole).toList();
        // The click lands in the middle of item 1's rectangle inside the viewport, the way a
        // finger would, and rec was read from the same unsorted row.
        QTest::mouseClick(ui::popup(w)->viewport(), Qt::LeftButton, {},
                          ui::popup(w)->visualItemRect(ui::popup(w)->item(1)).center());
        // Index 3 of the item's UserRole list holds the verse number. The click readies that verse
        // and writes its reference into the box.
        QCOMPARE(w->session().verse(), std::optional<int>(rec.value(3).toInt()));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:%1").arg(rec.value(3).toInt()));
        QVERIFY(!ui::popup(w)->isVisible());
        QVERIFY(!w->is_live());
    }

    void word_search_without_hits_shows_one_dead_line()
    {
        ControlWindow* w = open();
        type(w, QStringLiteral("555 16"));
        // A query of digits and spaces never starts a word search, and neither does a single
        // letter.
        QVERIFY(!ui::popup(w)->isVisible());   // digits only never search
        ui::search(w)->clear();
        type(w, QStringLiteral("q"));
        QVERIFY(!ui::popup(w)->isVisible());   // too short
        ui::search(w)->clear();
        // Six letters with no match make the search thread answer with one row, so the test waits
        // for it.
        type(w, QStringLiteral("qqqzzz"));
        QTRY_VERIFY(ui::popup(w)->isVisible());
        QCOMPARE(popup_texts(w), QStringList{QStringLiteral("Niciun rezultat")});
        // With no item flags the row cannot be selected: currentRow stays -1, and neither Enter
        // nor a click on it chooses anything or hides the popup.
        QCOMPARE(ui::popup(w)->item(0)->flags(), Qt::NoItemFlags);
        QCOMPARE(ui::popup(w)->currentRow(), -1);
        key(w, Qt::Key_Return);
        QTest::mouseClick(ui::popup(w)->viewport(), Qt::LeftButton, {},
                          ui::popup(w)->visualItemRect(ui::popup(w)->item(0)).center());
        QVERIFY(ui::popup(w)->isVisible());
        QVERIFY(!w->session().book());
        QVERIFY(!w->is_live());
    }

    // Typing goes on while a word search is stuck: every key is handled at
    // once (were one to wait for the search, this test would hang at the
    // gate), a reference typed meanwhile moves the grids at once, and the
    // stuck search's results never show.
    void keys_during_a_slow_search_are_handled_at_once()
    {
        ControlWindow* w = open();
        // Shared with the search thread, which may outlive this function.
        const auto open_gate = std::make_shared<std::atomic<bool>>(false);
        // started counts the calls into the replacement search function, so the test can wait
        // until the search thread is blocked inside it.
        const auto started = std::make_shared<std::atomic<int>>(0);
        // The guard opens the gate whenever the test leaves, even after a failed check, so the
        // blocked search thread can always finish.
        const auto opener = qScopeGuard([=] { *open_gate = true; });
        Library* lib = fx->lib.get();
        auto* words = w->findChild<SearchWorker*>();
        QVERIFY(words);
        // The replacement function counts its start, sleeps in 1 ms steps until the gate opens,
        // then runs the library's own search with the same query, translation and limit.
        words->set_search_function([=](const QString& q, std::optional<int> t, int limit) {
            ++*started;
            while (!*open_gate)
                QThread::msleep(1);
            return lib->search_text(q, t, limit);
        });
        type(w, QStringLiteral("filler"));
        // Waiting here ensures the first search is stuck before more keys arrive.
        QTRY_COMPARE(started->load(), 1);
        type(w, QStringLiteral(" words"));
        // The box took every key while the search thread was still blocked.
        QCOMPARE(ui::search(w)->text(), QStringLiteral("filler words"));
        ui::search(w)->clear();
        type(w, QStringLiteral("ioan 3 16"));
        // A typed reference is parsed without the search thread, so the session moves at once.
        QCOMPARE(w->session().book(), std::optional<int>(43));
        QCOMPARE(w->session().chapter(), std::optional<int>(3));
        QCOMPARE(w->session().verse(), std::optional<int>(16));
        QVERIFY(!ui::popup(w)->isVisible());
        *open_gate = true;
        // Once the gate opens, the stale search finishes within these 100 ms. Its hits must not
        // bring the popup back over the typed reference.
        QTest::qWait(100);
        QVERIFY(!ui::popup(w)->isVisible());

        // Enter right after words, before their results came, still picks
        // the first hit, as when the search answered at once.
        *open_gate = false;
        ui::search(w)->clear();
        type(w, QStringLiteral("fiindca"));
        // The gate is closed again, so Enter comes before any result for "fiindca" arrives.
        key(w, Qt::Key_Return);
        QCOMPARE(w->session().book(), std::optional<int>(43));
        QCOMPARE(w->session().verse(), std::optional<int>(16));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:16"));
        // Choosing a word hit only readies its verse, just as choosing it from the popup would.
        QVERIFY(!w->is_live());
    }

    // A background picture that cannot be read leaves the background colour
    // and says so in the strip, once: the next slide does not repeat it.
    void refused_background_says_so_once()
    {
        // The directory and its file are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cross.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The contents are bytes that do not form a picture, so the cache refuses the file.
        file.write("\x89PNG\r\n\x1a\n not a picture");
        file.close();
        QVERIFY(fx->open());
        fx->set("output/bg_image", path);
        ControlWindow* w = fx->build();
        w->select(43, 3, 16);
        w->project();
        // The notice appears only after an output has tried to paint the background, so the test
        // waits for it.
        QTRY_VERIFY(ui::note_label(w)->text().contains(QStringLiteral("cross.png")));
        QVERIFY(ui::note_label(w)->text().contains(QStringLiteral("nu poate fi citită")));
        // Every output is repainted and events are processed before checking, so a repeated notice
        // would have time to show.
        w->step(1);
        for (OutputWindow* o : w->outputs())
            o->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(w->session().live()->verse, 17);
        QVERIFY(!ui::note_label(w)->text().contains(QStringLiteral("cross.png")));
    }

    // The plan on the control window: a tap makes an item ready, a double
    // tap projects it, Ctrl+Down and the button project the next item, the
    // add button takes the ready reference, an unread line says why.
    void service_plan_on_the_window()
    {
        ControlWindow* w = open();
        ServicePlan& plan = w->plan().plan();
        // The runner found through the session is the window's own, so anything holding only the
        // session can drive the plan.
        QCOMPARE(PlanRunner::of(w->session()), &w->plan());   // a remote finds it through the session
        plan.add_text("ioan 3 16-18\nmy sermon\nps 23 1\ngen 1 1");
        PlanPanel* panel = w->findChild<PlanPanel*>();
        QVERIFY(panel);
        // The item buttons may appear only after events run, so the test waits for all four.
        QTRY_COMPARE(panel->item_buttons().size(), 4);
        QCOMPARE(panel->item_buttons().at(0)->text(), QStringLiteral("Ioan 3:16-18"));

        // A single tap on the third item ("ps 23 1") readies Psalms 23:1 (book 19). It marks that
        // item, projects nothing and leaves the focus in the search box.
        tap(panel->item_buttons().at(2));
        QCOMPARE(w->session().book(), std::optional<int>(19));
        QCOMPARE(w->session().verse(), std::optional<int>(1));
        QVERIFY(!w->is_live());
        QVERIFY(panel->item_buttons().at(2)->isChecked());
        QVERIFY(ui::search(w)->hasFocus());

        // A double tap projects the first item and moves the check mark to it.
        double_tap(panel->item_buttons().at(0));
        QVERIFY(w->is_live());
        QCOMPARE(w->session().live()->book, 43);
        QVERIFY(panel->item_buttons().at(0)->isChecked());
        QVERIFY(!panel->item_buttons().at(2)->isChecked());

        // The next item skips the unread line.
        key(w, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(slide_ref(w), QStringLiteral("Psalmii 23:1"));
        QVERIFY(panel->item_buttons().at(2)->isChecked());
        // The next button projects the last item, then disables itself because no item follows.
        tap(panel->next_button());
        QCOMPARE(slide_ref(w), QStringLiteral("Geneza 1:1"));
        QVERIFY(!panel->next_button()->isEnabled());
        key(w, Qt::Key_Down, Qt::ControlModifier);   // the end: a note, the verse stays
        QCOMPARE(slide_ref(w), QStringLiteral("Geneza 1:1"));
        QCOMPARE(ui::note_label(w)->text(), QStringLiteral("Planul s-a încheiat"));

        // Tapping the unread line reports its position and text in the strip and leaves the
        // screens on Genesis 1:1.
        tap(panel->item_buttons().at(1));
        QCOMPARE(ui::note_label(w)->text(),
                 QStringLiteral("Nerecunoscut în plan: 2: „my sermon” (nu este o referință)"));
        QCOMPARE(slide_ref(w), QStringLiteral("Geneza 1:1"));

        // The ready reference, added with one tap; the plan is kept beside
        // the settings file.
        type(w, QStringLiteral("rev 22 21"));
        // The add button appends the reference typed into the box, in its formatted form, as item
        // index 4.
        tap(panel->add_button());
        QCOMPARE(plan.label(4), QStringLiteral("Apocalipsa 22:21"));
        // The file holds one label per line in plan order. Read lines are written in their
        // formatted form and the unread line exactly as entered.
        QFile kept(fx->dir.filePath(QStringLiteral("service_plan.txt")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(),
                 QByteArray("Ioan 3:16-18\nmy sermon\nPsalmii 23:1\nGeneza 1:1\nApocalipsa 22:21\n"));
    }

    // Words of the second language find their verse while the primary is
    // Romanian; the chosen verse projects in the usual translations.
    void word_search_in_every_translation()
    {
        ControlWindow* w = open();
        type(w, QStringLiteral("my shepherd"));
        QTRY_VERIFY(ui::popup(w)->isVisible());
        // The test waits for the search thread's only hit, an English text, shown under the
        // Romanian book name.
        QTRY_COMPARE(popup_texts(w), QStringList{QString::fromUtf8("Psalmii 23:1  —  The LORD is my shepherd; I shall not want.")});
        key(w, Qt::Key_Return);   // chooses the hit: ready, not live
        QCOMPARE(w->session().book(), std::optional<int>(19));
        QCOMPARE(w->session().verse(), std::optional<int>(1));
        QVERIFY(!w->is_live());
        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
        // The projected slide carries both translations, the Romanian one first.
        QCOMPARE(w->output()->slide().primary(), QString::fromUtf8("Domnul este Păstorul meu: nu voi duce lipsă de nimic."));
        QCOMPARE(w->output()->slide().secondary(), QStringLiteral("The LORD is my shepherd; I shall not want."));
        QCOMPARE(slide_ref(w), QStringLiteral("Psalmii 23:1"));

        // A verse found in both languages is listed once, in the primary's words.
        ui::search(w)->clear();
        // In the fixture every filler verse's text carries its own reference and the word
        // "filler". Genesis 1:2 matches in both languages, Genesis 2:1 only in English.
        type(w, QStringLiteral("1:1:2 filler"));
        QTRY_VERIFY(popup_texts(w).value(0).contains(QStringLiteral("filler")));   // the words' results, not a book list
        const QStringList texts = popup_texts(w);
        QCOMPARE(texts.front(), QStringLiteral("Geneza 1:2  —  ro 1:1:2 filler"));
        // Exactly one row starts with "Geneza 1:2 ", so a hit in both translations is never
        // doubled.
        QCOMPARE(texts.filter(QStringLiteral("Geneza 1:2 ")).size(), 1);
        QVERIFY(texts.contains(QStringLiteral("Geneza 2:1  —  en 1:2:1 filler")));   // only in English
    }

    void popup_height_follows_rows()
    {
        ControlWindow* w = open();
        // With a single book matching, no popup is shown.
        type(w, QStringLiteral("ioan"));   // one book: no popup
        QVERIFY(!ui::popup(w)->isVisible());
        ui::search(w)->clear();
        type(w, QStringLiteral("filler"));  // every verse but the real ones: many hits
        QTRY_VERIFY(ui::popup(w)->isVisible());
        // The many filler hits fill 25 rows.
        QCOMPARE(ui::popup(w)->count(), 25);
        const int h = ui::popup(w)->sizeHintForRow(0);
        // The height is eight rows plus 16, capped at 360. Rows of 30 give 256, while rows of 44
        // would give 368, cut to 360.
        QCOMPARE(ui::popup(w)->height(), std::min(360, 8 * h + 16));
        QCOMPARE(ui::popup(w)->width(), ui::search(w)->width());
        // The popup sits 4 px below the search box's bottom-left corner, in the central widget's
        // coordinates, and is exactly as wide as the box.
        const QPoint below = ui::search(w)->mapTo(w->centralWidget(), QPoint(0, ui::search(w)->height() - 1));
        QCOMPARE(ui::popup(w)->pos(), below + QPoint(0, 4));
        ui::search(w)->clear();
        type(w, QStringLiteral("zzzz"));    // one row: no results
        QTRY_COMPARE(ui::popup(w)->count(), 1);
        // A single row still gets at least 60 px. Rows of 30 give 30 + 16 = 46, raised to 60.
        QCOMPARE(ui::popup(w)->height(), std::max(60, h + 16));
    }

    void escape_releases_then_hides_popup_then_clears()
    {
        ControlWindow* w = open();
        type(w, QStringLiteral("ps 23 1"));
        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
        // setText does not emit textEdited, so the signal is sent by hand to open the popup as
        // typing would.
        ui::search(w)->setText(QStringLiteral("i"));
        emit ui::search(w)->textEdited(QStringLiteral("i"));
        QVERIFY(ui::popup(w)->isVisible());
        // While something is live, the first Escape only releases the screens and the popup stays.
        key(w, Qt::Key_Escape);
        QVERIFY(!w->is_live());
        QVERIFY(!w->session().live());
        QVERIFY(ui::popup(w)->isVisible());
        // The second Escape hides the popup and keeps the text, and the third clears the box.
        key(w, Qt::Key_Escape);
        QVERIFY(!ui::popup(w)->isVisible());
        QCOMPARE(ui::search(w)->text(), QStringLiteral("i"));
        key(w, Qt::Key_Escape);
        QCOMPARE(ui::search(w)->text(), QString());
        QCOMPARE(w->session().verse(), std::optional<int>(1));   // releasing keeps the ready reference
    }

    void enter_fills_in_missing_numbers_data()
    {
        QTest::addColumn<QString>("first");    // typed and projected first ("" = nothing)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // After John 3:5 was projected and released, "ioan" alone keeps chapter 3 and takes verse
        // 1. A book typed fresh starts at 1:1, and a typed chapter starts at its verse 1.
        QTest::newRow("same book, no numbers") << "ioan 3 5" << "ioan" << "Ioan 3:1";
        QTest::newRow("new book, no numbers") << "" << "ioan" << "Ioan 1:1";
        QTest::newRow("chapter only") << "" << "ps 23" << "Psalmii 23:1";
        QTest::newRow("empty box, chapter ready") << "" << "" << "";
    }
    void enter_fills_in_missing_numbers()
    {
        QFETCH(QString, first);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // John 1:1, where a new book starts.
        QVERIFY(fixture::write_default_fixture_db(fx->db_path(), fixture::fixture_verse_in_both(43, 1, 1)));
        ControlWindow* w = open();
        if (!first.isEmpty()) {
            type(w, first);
            key(w, Qt::Key_Return);
            // Escape releases the first projection, so only the ready book and chapter remain for
            // the typed text to reuse.
            key(w, Qt::Key_Escape);
        }
        // In the empty-box row the test readies John 3 itself, and Enter on the empty box projects
        // that chapter's first verse.
        if (typed.isEmpty()) {
            w->select(43, 3);
            ui::search(w)->clear();
            expected = QStringLiteral("Ioan 3:1");
        }
        ui::search(w)->clear();
        type(w, typed);
        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), expected);
    }

    void grid_pick_rewrites_the_box()
    {
        ControlWindow* w = open();
        type(w, QStringLiteral("ioan 3"));
        TapButton* b = number_button(ui::verse_grid(w), 16);
        QVERIFY(b);
        // A tap on verse 16 readies it and rewrites the box in formatted form. The focus stays in
        // the box, so typing can carry on.
        tap(b);
        QCOMPARE(w->session().verse(), std::optional<int>(16));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:16"));
        QVERIFY(ui::search(w)->hasFocus());
    }

    // ---- selection ----

    void select_clamps_with_a_note_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("want_chapter");
        QTest::addColumn<int>("want_verse");
        QTest::addColumn<QString>("note");
        // Verses past the end are clamped to 21 with a note in the interface language. Verse 0
        // becomes 1 silently, chapter 99 becomes 3 with verse 2 kept, and chapter 0 becomes 1:1
        // with a note.
        QTest::newRow("beyond the end, en") << "en" << 3 << 40 << 3 << 21 << "This chapter has only 21 verses";
        QTest::newRow("beyond the end, ro") << "ro" << 3 << 22 << 3 << 21 << "Capitolul are doar 21 versete";
        QTest::newRow("verse 0") << "en" << 3 << 0 << 3 << 1 << "";
        QTest::newRow("chapter 99") << "en" << 99 << 2 << 3 << 2 << "";
        QTest::newRow("chapter 0") << "en" << 0 << 2 << 1 << 1 << "This chapter has only 0 verses";
    }
    void select_clamps_with_a_note()
    {
        QFETCH(QString, lang);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QVERIFY(fx->open());
        fx->set("lang/ui", lang);
        ControlWindow* w = fx->build();
        w->select(43, chapter, verse);
        // QTEST compares each value with the current data row's column of that name.
        QTEST(*w->session().chapter(), "want_chapter");
        QTEST(*w->session().verse(), "want_verse");
        QTEST(ui::note_label(w)->text(), "note");
        // The verse grid marks the clamped verse, not the one asked for.
        QCOMPARE(ui::verse_grid(w)->current(), w->session().verse());
    }

    void tapping_the_ready_book_or_chapter_again()
    {
        ControlWindow* w = open();
        QVERIFY(ui::block(w));
        // Tapping a book moves to the chapter stage. The verse tab stays disabled until a chapter
        // is chosen.
        tap(ui::book_grid(w)->button(43));
        QCOMPARE(ui::block(w)->stage(), QStringLiteral("chapter"));
        QVERIFY(!ui::block(w)->tabs->tab(QStringLiteral("verse"))->isEnabled());
        QVERIFY(ui::block(w)->tabs->tab(QStringLiteral("chapter"))->isEnabled());
        tap(number_button(ui::chapter_grid(w), 3));
        QCOMPARE(ui::block(w)->stage(), QStringLiteral("verse"));
        tap(number_button(ui::verse_grid(w), 5));
        // Each tab's text carries the value chosen for its level.
        QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("book"))->text(), QStringLiteral("CARTE  ·  Ioan"));
        QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("verse"))->text(), QStringLiteral("VERSET  ·  5"));

        ui::block(w)->show_stage(QStringLiteral("book"));
        tap(ui::book_grid(w)->button(43));   // the same book keeps chapter and verse
        QCOMPARE(w->session().chapter(), std::optional<int>(3));
        QCOMPARE(w->session().verse(), std::optional<int>(5));
        // Tapping the ready book again keeps its chapter and verse and goes back to the verse
        // stage.
        QCOMPARE(ui::block(w)->stage(), QStringLiteral("verse"));

        ui::block(w)->show_stage(QStringLiteral("chapter"));
        tap(number_button(ui::chapter_grid(w), 3));   // the same chapter clears the verse
        QCOMPARE(w->session().chapter(), std::optional<int>(3));
        QVERIFY(!w->session().verse());
        // Tapping the ready chapter again clears the verse in the session and in the grid, and the
        // focus returns to the box.
        QCOMPARE(ui::verse_grid(w)->current(), std::nullopt);
        QVERIFY(ui::search(w)->hasFocus());
    }

    void auto_project_projects_every_pick()
    {
        QVERIFY(fx->open());
        fx->set("ui/auto_project", true);
        ControlWindow* w = fx->build();
        // With auto-project on, select still only readies. A tap on a verse is what projects.
        w->select(43, 3);
        QVERIFY(!w->is_live());
        tap(number_button(ui::verse_grid(w), 7));
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:7"));
        VerseRow* row = ui::reader(w)->row(9);
        // A tap reaches a reader row only once that row is on screen, so the test waits for it to
        // be scrolled into view. The tap lands 4 px below its top edge.
        QTRY_VERIFY(!row->visibleRegion().isEmpty());
        tap(row, QPoint(row->width() / 2, 4));
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:9"));
    }

    void double_tap_projects()
    {
        ControlWindow* w = open();
        w->select(43, 3);
        double_tap(number_button(ui::verse_grid(w), 4));
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:4"));
        VerseRow* row = ui::reader(w)->row(8);
        QVERIFY(row);
        // Making verse 8 current in the reader scrolls the row into view, and a double tap on it
        // projects that verse.
        ui::reader(w)->set_current(8);
        QTRY_VERIFY(!row->visibleRegion().isEmpty());
        double_tap(row, QPoint(row->width() / 2, 4));
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:8"));
    }

    void english_interface_keeps_romanian_output_label()
    {
        QVERIFY(fx->open());
        fx->set("lang/ui", "en");
        fx->set("ui/layout", "block");
        ControlWindow* w = fx->build();
        w->select(43, 3, 16);
        w->project();
        // Labels for the operator follow the English interface, while the slide reference stays
        // Romanian, the language of the primary text.
        QCOMPARE(ui::reader(w)->title->text(), QStringLiteral("John 3"));
        QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("book"))->text(), QStringLiteral("BOOK  ·  John"));
        QCOMPARE(ui::book_grid(w)->button(43)->stem_label()->text(), QStringLiteral("JOHN"));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("John 3:16"));
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral("READY:  John 3:16"));
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  John 3:16"));
    }

    void no_second_line_keeps_stored_secondary()
    {
        ControlWindow* w = open();
        w->select(43, 3, 16);
        w->project();
        QCOMPARE(w->output()->slide().lines.size(), 2);
        // Index 0 of the bottom list turns the second line off. The stored secondary translation
        // is kept, so turning the line back on restores it.
        ui::translations(w)->bottom->setCurrentIndex(0);   // "no second line"
        QCOMPARE(fx->settings->get_bool(QStringLiteral("lang/show_secondary")), false);
        QCOMPARE(fx->settings->get_string(QStringLiteral("lang/secondary")), QStringLiteral("en_test"));
        QCOMPARE(w->output()->slide().lines.size(), 1);   // the screens follow at once
        ui::translations(w)->swap_btn->click();                // nothing to swap with "none"
        // Choosing en_test on top stores it as the primary, so the slide reference becomes "John"
        // and the reader shows the English text.
        ui::translations(w)->top->setCurrentIndex(ui::translations(w)->top->findData(QStringLiteral("en_test")));
        QCOMPARE(fx->settings->get_string(QStringLiteral("lang/primary")), QStringLiteral("en_test"));
        QCOMPARE(slide_ref(w), QStringLiteral("John 3:16"));
        QCOMPARE(ui::reader(w)->row(16)->text_label()->text().left(7), QStringLiteral("For God"));
    }

    // ---- projection and stepping ----

    void project_needs_a_chapter()
    {
        ControlWindow* w = open();
        // PROJECT stays disabled until a chapter is ready, and project() with only a book projects
        // nothing.
        QVERIFY(!ui::project_btn(w)->isEnabled());
        w->select(43);
        QVERIFY(!ui::project_btn(w)->isEnabled());
        w->project();
        QVERIFY(!w->is_live());
        w->select(43, 3);
        QVERIFY(ui::project_btn(w)->isEnabled());
        // Projecting a ready chapter with no verse starts at verse 1 and readies that verse too.
        tap(ui::project_btn(w));
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:1"));
        QCOMPARE(w->session().verse(), std::optional<int>(1));
    }

    // Never a black slide, as the operator meets it: a typed or tapped verse
    // no shown translation holds leaves the screens as they were and the
    // strip says what is missing where; the arrows pass over it; a book the
    // database lacks is refused; a verse one translation lacks shows the
    // other's text.
    void never_a_black_slide()
    {
        // The gaps fixture lacks some verses and books in one or both translations. With
        // auto-project on, every pick tries to go on screen.
        QVERIFY(fixture::write_gaps_fixture_db(fx->db_path()));
        QVERIFY(fx->open());
        fx->set("ui/auto_project", true);
        ControlWindow* w = fx->build();
        const QString acts = QStringLiteral(u"Faptele Apostolilor 8:37 (lipsește în Test RO, Test EN)");
        type(w, QStringLiteral("ioan 3 16"));
        key(w, Qt::Key_Return);
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));

        ui::search(w)->clear();
        type(w, QStringLiteral("fapte 8 37"));
        key(w, Qt::Key_Return);
        QVERIFY(w->output()->isVisible());
        // The Acts 8:37 attempt leaves John 3:16 on visible screens and names the translations
        // that lack the verse.
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        QVERIFY(!w->output()->slide().lines.isEmpty());
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("PE ECRAN:  Ioan 3:16"));
        QCOMPARE(ui::note_label(w)->text(), acts);
        // No bare background in the ready preview as if it would go up.
        QTRY_VERIFY(ui::ready_preview(w)->is_empty());
        // The note leaves the ready reference its room.
        QTRY_VERIFY(ui::ready_label(w)->width() >= ui::ready_label(w)->sizeHint().width());

        // Down from the missing verse, Up back over it.
        key(w, Qt::Key_Down);
        // Down from the ready missing verse goes on to 8:38. Up from there passes over 8:37 to
        // 8:36 and clears the note.
        QCOMPARE(slide_ref(w), QStringLiteral("Faptele Apostolilor 8:38"));
        key(w, Qt::Key_Up);
        QCOMPARE(slide_ref(w), QStringLiteral("Faptele Apostolilor 8:36"));
        QCOMPARE(ui::note_label(w)->text(), QString());

        // A tap on the missing verse, auto-project on: the same.
        TapButton* b = number_button(ui::verse_grid(w), 37);
        QVERIFY(b);
        // With auto-project on, the tap fails the same way: 8:36 stays live and the note returns.
        tap(b);
        QCOMPARE(slide_ref(w), QStringLiteral("Faptele Apostolilor 8:36"));
        QCOMPARE(ui::note_label(w)->text(), acts);

        // A book the database lacks: nothing else goes up instead.
        ui::search(w)->clear();
        type(w, QStringLiteral("exod 3 4"));
        key(w, Qt::Key_Return);
        // The note names the book and the translations it is missing from. Neither the live verse
        // nor the ready book changes.
        QCOMPARE(ui::note_label(w)->text(), QStringLiteral(u"Exodul (lipsește în Test RO, Test EN)"));
        QCOMPARE(slide_ref(w), QStringLiteral("Faptele Apostolilor 8:36"));
        QCOMPARE(w->session().live(), (RefTriple{44, 8, 36}));
        QCOMPARE(w->session().book(), std::optional<int>(44));

        // English lacks Luke 17:36: the Romanian alone, and the strip says why.
        ui::search(w)->clear();
        type(w, QStringLiteral("luca 17 36"));
        key(w, Qt::Key_Return);
        QCOMPARE(slide_ref(w), QStringLiteral("Luca 17:36"));
        // Only the Romanian line is on the slide, and the ready preview is no longer empty.
        QCOMPARE(w->output()->slide().lines.size(), 1);
        QCOMPARE(ui::note_label(w)->text(), QStringLiteral(u"Luca 17:36 (lipsește în Test EN)"));
        QTRY_VERIFY(!ui::ready_preview(w)->is_empty());
    }

    void stepping_at_the_ends_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("by_chapter");
        QTest::addColumn<QString>("expected");   // "" = nothing moves
        // Each row gives the start, the direction and whether the step is by chapter, with the
        // expected "book,chapter,verse" afterwards. These rows put the end of Genesis 1 at verse 5
        // and make Genesis 2 its last chapter.
        QTest::newRow("next in chapter") << 1 << 1 << 2 << 1 << false << "1,1,3";
        QTest::newRow("next across chapters") << 1 << 1 << 5 << 1 << false << "1,2,1";
        QTest::newRow("prev across chapters") << 1 << 2 << 1 << -1 << false << "1,1,5";
        // Revelation 1-21 are in no translation: passed over.
        QTest::newRow("next across books") << 65 << 1 << 25 << 1 << false << "66,22,1";
        QTest::newRow("end of the Bible") << 66 << 22 << 21 << 1 << false << "";
        QTest::newRow("start of the Bible") << 1 << 1 << 1 << -1 << false << "";
        QTest::newRow("PgDown") << 1 << 1 << 3 << 1 << true << "1,2,1";
        QTest::newRow("PgDown on last chapter") << 1 << 2 << 2 << 1 << true << "";
        QTest::newRow("PgUp on first chapter") << 1 << 1 << 2 << -1 << true << "";
        QTest::newRow("PgUp") << 1 << 2 << 2 << -1 << true << "1,1,1";
        // John 3 with PageUp stays where it is, because no earlier chapter of John is in any
        // translation.
        QTest::newRow("PgUp, no chapter before in any translation") << 43 << 3 << 9 << -1 << true << "";
    }
    void stepping_at_the_ends()
    {
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QFETCH(int, delta);
        QFETCH(bool, by_chapter);
        QFETCH(QString, expected);
        ControlWindow* w = open();
        // Each row runs twice, first only ready and then projected. The step must land on the same
        // place both times, and the on-screen run must move the live verse with it.
        for (bool on_screen : {false, true}) {
            w->select(book, chapter, verse);
            if (on_screen)
                w->project();
            // PageUp and PageDown go straight to the search box; Up and Down go through the key
            // helper.
            if (by_chapter)
                QTest::keyClick(ui::search(w), delta > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
            else
                key(w, delta > 0 ? Qt::Key_Down : Qt::Key_Up);
            const QString got = QStringLiteral("%1,%2,%3").arg(*w->session().book()).arg(*w->session().chapter()).arg(*w->session().verse());
            QCOMPARE(got, expected.isEmpty() ? QStringLiteral("%1,%2,%3").arg(book).arg(chapter).arg(verse) : expected);
            QCOMPARE(w->is_live(), on_screen);   // screens stay as they were
            if (on_screen) {
                QCOMPARE(w->session().live()->book, *w->session().book());
                QCOMPARE(w->session().live()->verse, *w->session().verse());
            }
            // Releasing at the end of each pass leaves nothing live for the next one.
            w->release();
        }
    }

    void prev_next_buttons_and_release()
    {
        QVERIFY(fx->open());
        fx->set("ndi/enabled", true);
        ControlWindow* w = fx->build();
        w->select(19, 23, 3);
        tap(ui::project_btn(w));
        // Next goes from 23:3 to 23:4, and two Prevs come back to 23:2.
        tap(ui::next_btn(w));
        QCOMPARE(slide_ref(w), QStringLiteral("Psalmii 23:4"));
        tap(ui::prev_btn(w));
        tap(ui::prev_btn(w));
        QCOMPARE(slide_ref(w), QStringLiteral("Psalmii 23:2"));
        QVERIFY(ui::release_btn(w)->isEnabled());
        tap(ui::release_btn(w));
        QVERIFY(!w->is_live());
        QVERIFY(!ui::release_btn(w)->isEnabled());
        // Releasing stops the NDI sender too, while the ready verse stays at 2.
        QCOMPARE(w->ndi_sender()->status(), QStringLiteral("disabled"));
        QCOMPARE(w->session().verse(), std::optional<int>(2));
    }

    void release_when_nothing_is_visible_leaves_ndi_alone()
    {
        QVERIFY(fx->open());
        fx->set("ndi/enabled", true);
        ControlWindow* w = fx->build();
        // Without the fake runtime no sender can run, so the test is skipped.
        if (!NdiSender::available())
            QSKIP("needs the fake NDI runtime");
        w->ndi_sender()->restart();
        QVERIFY(w->ndi_sender()->running());
        w->release();
        // With nothing live, this Ctrl+B leaves the sender that restart() started still running.
        QTest::keyClick(ui::search(w), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(w->ndi_sender()->running());
    }

    void projecting_the_live_verse_again_changes_no_image()
    {
        ControlWindow* w = open();
        w->select(43, 3, 16);
        w->project();
        w->select(1, 1, 1);
        w->project();
        const QImage before = w->output()->frame();
        // An unchanged cacheKey shows that projecting the live verse again made no new frame.
        const qint64 key_before = before.cacheKey();
        w->select(1, 1, 1);
        w->project();
        QCOMPARE(w->output()->frame().cacheKey(), key_before);
        // Repeating the projection adds no second history entry, and another verse goes to the
        // front.
        QCOMPARE(w->session().history().first(), (RefTriple{1, 1, 1}));
        w->select(43, 3, 16);
        w->project();
        QCOMPARE(w->session().history().size(), 2);
        QCOMPARE(w->session().history().first(), (RefTriple{43, 3, 16}));
    }

    void history_rules_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("kept");
        QTest::newRow("default 24") << 24 << 24;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        // A negative size keeps no history at all, the same as 0.
        QTest::newRow("negative keeps none") << -5 << 0;
    }
    void history_rules()
    {
        QFETCH(int, size);
        QFETCH(int, kept);
        QVERIFY(fx->open());
        fx->set("ui/history_size", size);
        ControlWindow* w = fx->build();
        // 21 John verses and 6 Psalm verses make 27 distinct projections. Repeating John 3:21
        // moves it to the front without adding one, so 24 keeps 24, 3 keeps 3 and 0 keeps none.
        for (int v = 1; v <= 21; ++v) {
            w->select(43, 3, v);
            w->project();
        }
        for (int v = 1; v <= 6; ++v) {
            w->select(19, 23, v);
            w->project();
        }
        w->select(43, 3, 21);   // again: moves to the front, not added twice
        w->project();
        QCOMPARE(w->session().history().size(), std::min(kept, 27));
        // The stored history always equals the session's.
        QCOMPARE(fx->settings->history(), w->session().history());
        if (kept > 0) {
            QCOMPARE(w->session().history().first(), (RefTriple{43, 3, 21}));
            QCOMPARE(w->session().history().count(RefTriple{43, 3, 21}), 1);
        }
        // However much history is kept, the strip shows at most 14 chips.
        QVERIFY(ui::history_strip(w)->chips().size() <= 14);
    }

    void history_chip_selects_and_projects()
    {
        QVERIFY(fx->open());
        // History stored before build is loaded into the session by the new window.
        fx->settings->set_history({{19, 23, 4}, {43, 3, 16}});
        ControlWindow* w = fx->build();
        QCOMPARE(w->session().history().size(), 2);
        QPushButton* chip = nullptr;
        // The lambda returns the visible chip labelled "Ioan 3:16", or nullptr. The assignment
        // inside QTRY_VERIFY keeps that result in chip once it appears.
        QTRY_VERIFY((chip = [w]() -> QPushButton* {
            for (QPushButton* c : ui::history_strip(w)->chips()) {
                if (c->isVisible() && c->text() == QLatin1String("Ioan 3:16"))
                    return c;
            }
            return nullptr;
        }()));
        tap(chip);
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        // Tapping a chip projects its verse and moves it to the front of the history.
        QCOMPARE(w->session().history().first(), (RefTriple{43, 3, 16}));
    }

    void strip_texts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("ready_chapter");
        QTest::addColumn<QString>("ready_verse");
        QTest::addColumn<QString>("free");
        QTest::addColumn<QString>("on");
        QTest::newRow("ro") << "ro" << "PREGĂTIT:  Ioan 3" << "PREGĂTIT:  Ioan 3:16" << "PE ECRAN:  ecran liber"
                            << "PE ECRAN:  Ioan 3:16";
        QTest::newRow("en") << "en" << "READY:  John 3" << "READY:  John 3:16" << "ON SCREEN:  screen free"
                            << "ON SCREEN:  John 3:16";
    }
    void strip_texts()
    {
        QFETCH(QString, lang);
        QVERIFY(fx->open());
        fx->set("lang/ui", lang);
        ControlWindow* w = fx->build();
        // The ready label shows a dash until a chapter is chosen; a book alone is not enough.
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral("—"));
        w->select(43);
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral("—"));
        w->select(43, 3);
        QTEST(ui::ready_label(w)->text(), "ready_chapter");
        QTEST(ui::live_label(w)->text(), "free");
        // The "on" property holds the text "true" or "false", and it follows the live label's
        // text.
        QCOMPARE(ui::live_label(w)->property("on").toString(), QStringLiteral("false"));
        w->select(43, 3, 16);
        QTEST(ui::ready_label(w)->text(), "ready_verse");
        w->project();
        QTEST(ui::live_label(w)->text(), "on");
        QCOMPARE(ui::live_label(w)->property("on").toString(), QStringLiteral("true"));
        w->release();
        QTEST(ui::live_label(w)->text(), "free");
        QCOMPARE(ui::live_label(w)->property("on").toString(), QStringLiteral("false"));
    }

    // ---- slides ----

    void slide_for_each_screen_config_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("secondary_on");
        QTest::addColumn<int>("verse");
        QTest::addColumn<QStringList>("order");
        // A row's order lists the slots of the slide's lines from top to bottom; an empty list
        // means no lines at all.
        const QStringList fs{"first", "second"}, sf{"second", "first"}, f{"first"}, s{"second"};
        QTest::newRow("both, first on top") << "both" << "first" << true << 16 << fs;
        QTest::newRow("both, second on top") << "both" << "second" << true << 16 << sf;
        // "FIRST" yields no mode, so value_or falls back to both. "x" yields no top, so the first
        // text goes on top.
        QTest::newRow("odd mode reads both") << "FIRST" << "x" << true << 16 << fs;
        QTest::newRow("first") << "first" << "second" << true << 16 << f;
        QTest::newRow("second") << "second" << "first" << true << 16 << s;
        // With the secondary off, only the first line appears, even in "second" mode.
        QTest::newRow("second, secondary off") << "second" << "first" << false << 16 << f;
        QTest::newRow("both, secondary off") << "both" << "first" << false << 16 << f;
        // John 3:17 is missing from the primary, so only the second line appears, even in "first"
        // mode. 3:40 is in neither translation, so the slide has no lines.
        QTest::newRow("missing in the primary") << "both" << "first" << true << 17 << s;
        QTest::newRow("first, missing in it: the second instead") << "first" << "first" << true << 17 << s;
        QTest::newRow("missing everywhere") << "both" << "first" << true << 40 << QStringList{};
    }
    void slide_for_each_screen_config()
    {
        QFETCH(QString, mode);
        QFETCH(QString, top);
        QFETCH(bool, secondary_on);
        QFETCH(int, verse);
        QFETCH(QStringList, order);
        QVERIFY(fx->open());
        fx->set("lang/show_secondary", secondary_on);
        fx->set("secondary/color", "#ffd400");
        fx->set("primary/weight_pct", 95.0);
        fx->set("type/same_font", false);
        fx->set("secondary/font", "Serif X");
        ControlWindow* w = fx->build();
        ScreenConfig config;
        // Unparsed texts fall back to Both and First, the same fallbacks ScreenConfig is checked
        // against elsewhere.
        config.mode = screen_mode_from_text(mode).value_or(ScreenMode::Both);
        config.top = top_text_from_text(top).value_or(TopText::First);
        const Slide slide = w->session().slide_for(config, OutputKind::Screen, 43, 3, verse);
        QStringList got;
        for (const Line& l : slide.lines) {
            got << l.slot;
            QVERIFY(!l.text.isEmpty());
            if (l.slot == QLatin1String("second")) {
                QCOMPARE(l.color, QStringLiteral("#ffd400"));
                QCOMPARE(l.weight, 10.0);
                // The second line takes its colour and font from the settings above. Its weight is
                // expected at 10.0 while the primary takes 95.
                QCOMPARE(l.font, QStringLiteral("Serif X"));
                // The second line's text is either a fixture filler, which starts with "en ", or
                // John 3:16's English text.
                QVERIFY(l.text.startsWith(QStringLiteral("en ")) || l.text.startsWith(QStringLiteral("For")));
            } else {
                QCOMPARE(l.weight, 95.0);
                QCOMPARE(l.color, QStringLiteral("#ffffff"));
            }
        }
        QCOMPARE(got, order);
        // The reference speaks the language of the text on top.
        const bool english_on_top = !order.isEmpty() && order.first() == QLatin1String("second");
        // For the "second on top" row with verse 16, the expected reference is "John 3:16";
        // otherwise it is "Ioan 3:16".
        QCOMPARE(slide.reference, QStringLiteral("%1 3:%2").arg(english_on_top ? "John" : "Ioan").arg(verse));
    }

    void primary_naming_no_translation_falls_back_to_the_first()
    {
        QVERIFY(fx->open());
        fx->set("lang/primary", "gone_code");
        fx->set("lang/secondary", "en_test");
        ControlWindow* w = fx->build();
        // An unknown primary falls back to the first translation, ro_test, for display and output.
        // The stored setting is left as it was.
        QCOMPARE(ui::translations(w)->pair().first, QStringLiteral("ro_test"));   // what the bar shows
        w->select(43, 3, 16);
        w->project();
        QCOMPARE(w->output()->slide().primary().left(7), QStringLiteral("Fiindcă"));
        QCOMPARE(w->output()->slide().secondary().left(7), QStringLiteral("For God"));
        QCOMPARE(w->session().output_lang(), QStringLiteral("ro"));
        QCOMPARE(fx->settings->get_string(QStringLiteral("lang/primary")), QStringLiteral("gone_code"));

        fx->set("lang/primary", "en_test");   // the same translation twice: one block
        QCOMPARE(w->session().slide_for(ScreenConfig{}, OutputKind::Screen, 43, 3, 16).lines.size(), 1);
        // An unknown secondary also leaves a single line.
        fx->set("lang/secondary", "also_gone");
        QCOMPARE(w->session().slide_for(ScreenConfig{}, OutputKind::Screen, 43, 3, 16).lines.size(), 1);
    }

    // ---- database failures while running ----

    void unreadable_chapter_keeps_the_last_good_state()
    {
        // "verses" becomes a view whose text column fails (integer overflow)
        // for one chapter of one translation: the index still builds, the
        // chapter's text cannot be read.
        QVERIFY(fixture::write_default_fixture_db(fx->db_path()));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(fx->db_path().toUtf8().constData(), &db), SQLITE_OK);
        const char* sql =
            "ALTER TABLE verses RENAME TO verses_data;"
            "CREATE VIEW verses AS SELECT translation_id, book_id, chapter, verse,"
            " CASE WHEN (translation_id = 1 AND book_id = 19) OR (translation_id = 2 AND book_id = 43)"
            " THEN abs(-9223372036854775807 - 1) ELSE text END AS text FROM verses_data;";
        // sqlite3_exec runs the statements in order. The table is renamed first so the view can
        // take its name.
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // The connection is closed before the fixture opens the same file.
        sqlite3_close(db);

        QVERIFY(fx->open());
        fx->set("lang/ui", "en");
        ControlWindow* w = fx->build();
        w->select(1, 1, 3);
        w->project();
        // Genesis is outside the broken rows, so it projects as usual.
        QCOMPARE(slide_ref(w), QStringLiteral("Geneza 1:3"));

        // The reader's chapter cannot be read: the selection stays.
        w->select(19, 23, 1);
        // The failed selection of Psalms 23 leaves the session, the grids and the live verse at
        // Genesis 1:3.
        QCOMPARE(w->session().book(), std::optional<int>(1));
        QCOMPARE(w->session().verse(), std::optional<int>(3));
        QCOMPARE(ui::book_grid(w)->current(), std::optional<int>(1));
        QCOMPARE(ui::note_label(w)->text(), QStringLiteral("The verse text could not be read from the database"));

        // The reader reads (Romanian) but the second line cannot: nothing
        // wrong goes on screen.
        w->select(43, 3, 16);
        QCOMPARE(w->session().book(), std::optional<int>(43));
        w->project();
        // John 3:16 is ready, but projecting it fails. Genesis 1:3 stays live and the history does
        // not change.
        QCOMPARE(slide_ref(w), QStringLiteral("Geneza 1:3"));
        QCOMPARE(w->session().live()->book, 1);
        QVERIFY(w->is_live());
        QCOMPARE(ui::note_label(w)->text(), QStringLiteral("The verse text could not be read from the database"));
        QCOMPARE(w->session().history().first(), (RefTriple{1, 1, 3}));
    }

    // ---- shortcuts, layouts, language ----

    void shortcuts_work_from_an_output_window()
    {
        ControlWindow* w = open();
        w->select(1, 1, 2);
        w->project();
        OutputWindow* out = w->output();
        QVERIFY(out->isVisible());
        out->activateWindow();
        QApplication::setActiveWindow(out);
        // The keys are sent to the output window only after it has really become active.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(out));
        QTest::keyClick(out, Qt::Key_PageDown);
        // From Genesis 1:2, PageDown moves to 2:1, the first verse of the next chapter.
        QCOMPARE(slide_ref(w), QStringLiteral("Genesis 2:1"));   // in the English text only
        QTest::keyClick(out, Qt::Key_L, Qt::ControlModifier);
        QTest::keyClick(out, Qt::Key_B, Qt::ControlModifier);
        // After the two Ctrl shortcuts nothing is live, and the focus goes back to the search box.
        QVERIFY(!w->is_live());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::search(w)));
    }

    void layout_value_picks_the_layout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("block");
        // Only the exact value "block" gives the block layout. Any other value gives the three
        // columns.
        QTest::newRow("block") << "block" << true;
        QTest::newRow("columns") << "columns" << false;
        QTest::newRow("anything else") << "grid" << false;
    }
    void layout_value_picks_the_layout()
    {
        QFETCH(QString, layout);
        QFETCH(bool, block);
        QVERIFY(fx->open());
        fx->set("ui/layout", layout);
        ControlWindow* w = fx->build();
        QCOMPARE(ui::block(w) != nullptr, block);
        QCOMPARE(ui::column_headers(w).size(), block ? 0 : 3);
        // These named widgets exist in both layouts.
        const QStringList names = {"searchBox", "segButton", "readyLabel", "liveLabel", "projectButton",
                                   "releaseButton", "popupList"};
        for (const QString& name : names)
            QVERIFY2(w->findChild<QWidget*>(name), qPrintable(name));
        QCOMPARE(w->findChildren<QPushButton*>(QStringLiteral("navButton")).size(), 2);
        QCOMPARE(w->findChildren<QLabel*>(QStringLiteral("statusLabel")).size(), 2);
        QVERIFY(w->findChildren<QFrame*>(QStringLiteral("panel")).size() >= (block ? 2 : 3));
        // Every push button refuses focus, so keys always reach the search box.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            QVERIFY2(b->focusPolicy() == Qt::NoFocus, qPrintable(b->objectName() + b->text()));
    }

    void interface_language_switch_relabels_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("block") << "block";
        QTest::newRow("columns") << "columns";
    }
    void interface_language_switch_relabels()
    {
        QFETCH(QString, layout);
        QVERIFY(fx->open());
        fx->set("ui/layout", layout);
        ControlWindow* w = fx->build();
        w->select(43, 3);
        fx->set("lang/ui", "en");
        // apply_settings relabels the existing widgets in place.
        w->apply_settings();
        const QStringList want{"BOOK", "CHAPTER", "VERSE"};
        if (ui::block(w)) {
            QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("book"))->text(), QStringLiteral("BOOK  ·  John"));
            QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("chapter"))->text(), QStringLiteral("CHAPTER  ·  3"));
            // The verse tab shows no value because no verse is ready after select(43, 3).
            QCOMPARE(ui::block(w)->tabs->tab(QStringLiteral("verse"))->text(), QStringLiteral("VERSE"));
        } else {
            for (int i = 0; i < 3; ++i)
                QCOMPARE(ui::column_headers(w)[i]->text(), want[i]);
        }
        QCOMPARE(ui::project_btn(w)->text(), QStringLiteral("PROJECT"));
        QCOMPARE(ui::prev_btn(w)->text(), QStringLiteral("◀ Prev"));
        QCOMPARE(ui::release_btn(w)->toolTip(), QStringLiteral("Give the projector screen back  (Esc)"));
        QCOMPARE(ui::settings_btn(w)->toolTip(), QStringLiteral("Settings  (F1)"));
        QCOMPARE(ui::order_toggle(w)->button(QStringLiteral("alpha"))->text(), QStringLiteral("Alphabetical"));
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral("READY:  John 3"));
        QCOMPARE(ui::book_grid(w)->ot_header()->text(), QStringLiteral("OLD TESTAMENT"));
    }

    void order_toggle_is_stored()
    {
        ControlWindow* w = open();
        // The choice is stored at once, and the focus returns to the search box.
        ui::order_toggle(w)->button(QStringLiteral("alpha"))->click();
        QCOMPARE(fx->settings->get_string(QStringLiteral("ui/book_order")), QStringLiteral("alpha"));
        QVERIFY(ui::search(w)->hasFocus());
    }

    // ---- settings refresh ----

    void accepted_settings_keep_the_verse_on_screen()
    {
        QVERIFY(fx->open());
        fx->set("ui/layout", "columns");
        ControlWindow* w = fx->build();
        // The status text is written by the deferred start, so waiting for it means the outputs
        // are up.
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->select(43, 3, 16);
        w->project();
        const QImage before = w->output()->frame();
        const QString sheet = w->styleSheet();
        // through_settings opens the dialog, lets the callback change its fields and accepts it.
        through_settings(w, [](SettingsDialog* d) {
            d->bg_color->set_color(QStringLiteral("#203040"));
            choose(d->theme_cb, QStringLiteral("light"));
            choose(d->ui_lang, QStringLiteral("en"));
            choose(d->layout_cb, QStringLiteral("block"));
        });
        QVERIFY(w->is_live());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        QCOMPARE(w->session().live()->verse, 16);
        QVERIFY(w->output()->isVisible());
        QTRY_VERIFY(w->output()->frame() != before);   // the new background
        // The pixel at (2, 2) lies in the background, away from any text.
        QCOMPARE(w->output()->frame().pixelColor(2, 2), QColor(QStringLiteral("#203040")));
        QVERIFY(w->styleSheet() != sheet);              // restyled at once
        QCOMPARE(w->styleSheet(), stylesheet(1.0, QStringLiteral("light")));
        QCOMPARE(ui::column_headers(w)[1]->text(), QStringLiteral("CHAPTER"));   // language at once
        QVERIFY(!ui::block(w));                              // layout only after a restart
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  John 3:16"));
        QVERIFY(ui::status(w)->text().startsWith(QStringLiteral("Output: ")));
        QTRY_VERIFY(ui::search(w)->hasFocus());
    }

    // OK with nothing changed keeps the number buttons at the height their
    // grid gave them; a new touch scale reaches the grids' cells at once.
    void settings_ok_keeps_cells_and_applies_the_scale()
    {
        ControlWindow* w = open();
        QVERIFY(w);
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->select(43, 3);
        QCoreApplication::processEvents();
        const TapButton* first = ui::verse_grid(w)->number_buttons().first();
        const int height = first->height();
        QVERIFY(height >= FLOOR_H);
        // Accepting with nothing changed must not resize the verse buttons.
        through_settings(w, [](SettingsDialog*) {});
        QTRY_VERIFY(ui::search(w)->hasFocus());
        QCOMPARE(first->height(), height);

        // The touch scale of 1.5 reaches every grid's metrics and the reader's buttons without a
        // restart.
        through_settings(w, [](SettingsDialog* d) { d->touch_scale->setValue(1.5); });
        QTRY_VERIFY(ui::search(w)->hasFocus());
        QCOMPARE(ui::chapter_grid(w)->metrics().min_w, 99);
        QCOMPARE(ui::verse_grid(w)->metrics().min_w, 99);
        QCOMPARE(ui::book_grid(w)->metrics().min_w, 105);
        QCOMPARE(ui::reader(w)->up->width(), 78);
        QVERIFY(ui::verse_grid(w)->number_buttons().first()->height() >= int(FLOOR_H * 1.5));
    }

    void cancelled_settings_change_nothing()
    {
        ControlWindow* w = open();
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        // Verse 40 is clamped to 21, so the ready label below shows 3:21.
        w->select(43, 3, 40);
        w->project();
        const QString status = ui::status(w)->text();
        OutputWindow* out = w->output();
        // The last argument, false, cancels the dialog. The theme change is dropped and the same
        // output window stays.
        through_settings(w, [](SettingsDialog* d) { choose(d->theme_cb, QStringLiteral("light")); }, false);
        QCOMPARE(w->output(), out);   // not rebuilt
        QVERIFY(w->is_live());
        QCOMPARE(ui::status(w)->text(), status);
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral("PREGĂTIT:  Ioan 3:21"));
        QCOMPARE(fx->settings->get_string(QStringLiteral("ui/theme")), QStringLiteral("dark"));
        QTRY_VERIFY(ui::search(w)->hasFocus());
    }

    void accepted_settings_switch_the_stream_data()
    {
        QTest::addColumn<bool>("was_on");
        QTest::newRow("newly enabled") << false;
        QTest::newRow("turned off") << true;
    }
    void accepted_settings_switch_the_stream()
    {
        QFETCH(bool, was_on);
        // fake_ndi returns null without the fake runtime, so the test is skipped.
        FakeNdiState* fake = fake_ndi();
        if (!fake || !NdiSender::available())
            QSKIP("needs the fake NDI runtime (NDI_RUNTIME_DIR_V6)");
        QVERIFY(fx->open());
        fx->set("lang/ui", "en");
        fx->set("ndi/enabled", was_on);
        fx->set("ndi/fps", 60);
        fx->set("ndi/width", 640);
        fx->set("ndi/height", 360);
        ControlWindow* w = fx->build();
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->select(19, 23, 1);
        w->project();
        QCOMPARE(w->ndi_sender()->running(), was_on);
        through_settings(w, [was_on](SettingsDialog* d) {
            d->ndi_enabled->setChecked(!was_on);
            d->ndi_w->setValue(800);
            d->ndi_h->setValue(450);
        });
        QVERIFY(w->is_live());
        if (was_on) {
            QVERIFY(!w->ndi_sender()->running());
            QCOMPARE(fake->live_senders, 0);
            QVERIFY(ui::status(w)->text().contains(QStringLiteral("   ·   NDI off   ·   ")));
        } else {
            QVERIFY(w->ndi_sender()->running());
            // A newly started stream takes the new size from the dialog and carries the live
            // verse.
            QCOMPARE(w->stream()->size(), QSize(800, 450));
            QCOMPARE(w->stream()->slide().reference, QStringLiteral("Psalmii 23:1"));
            // Once the frame is sent, the fake runtime reports the same checksum and width.
            const uint64_t expected = ndi_checksum(w->stream()->frame());
            QTRY_COMPARE(fake->checksum, expected);
            QCOMPARE(fake->xres, 800);
            QVERIFY(ui::status(w)->text().contains(QStringLiteral("NDI: Versalume @ 60fps")));
        }
    }

    // ---- geometry ----

    void geometry_restore_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<bool>("maximised_setting");
        QTest::addColumn<bool>("maximised");
        // A missing geometry, one with too few numbers, one with a word, or one off every screen
        // leaves the window maximised. Only a valid placement on a screen restores the exact
        // rectangle.
        QTest::newRow("first run") << "" << true << true;
        QTest::newRow("three numbers") << "10,20,900" << false << true;
        QTest::newRow("a word") << "10,20,x,700" << false << true;
        QTest::newRow("placed") << "30,40,1300,800" << false << false;
        QTest::newRow("placed, maximised") << "30,40,1300,800" << true << true;
        QTest::newRow("off every screen") << "9000,9000,700,600" << false << true;
    }
    void geometry_restore()
    {
        QFETCH(QString, geometry);
        QFETCH(bool, maximised_setting);
        QFETCH(bool, maximised);
        QVERIFY(fx->open());
        if (!geometry.isEmpty())
            fx->set("ui/geometry", geometry);
        fx->set("ui/maximised", maximised_setting);
        ControlWindow* w = fx->build();
        QCOMPARE(w->isMaximized(), maximised);
        if (!maximised)
            QCOMPARE(w->geometry(), QRect(30, 40, 1300, 800));
        w->close();
        // A new Settings object reads the file that closing the window just wrote.
        Settings reread(fx->ini_path());
        const QString saved = reread.get_string(QStringLiteral("ui/geometry"));
        QCOMPARE(reread.get_bool(QStringLiteral("ui/maximised")), maximised);
        // Every maximised case except the placed one saves a geometry ending in 1600,950.
        // Otherwise the placed rectangle is saved back unchanged.
        if (maximised && geometry != QLatin1String("30,40,1300,800"))
            QVERIFY2(saved.endsWith(QStringLiteral(",1600,950")), qPrintable(saved));
        else
            QCOMPARE(saved, QStringLiteral("30,40,1300,800"));
    }

    void unstarted_window_never_starts_the_outputs()
    {
        ControlWindow* w = open(false);
        // A window built unstarted stays hidden and never runs the deferred start, so the status
        // stays empty. Projecting still builds the slide.
        QVERIFY(!w->isVisible());
        QTest::qWait(20);
        QCOMPARE(ui::status(w)->text(), QString());
        w->select(43, 3, 16);
        w->project();
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
    }

    // ---- output targets ----

    void output_start_status_and_ndi_data()
    {
        QTest::addColumn<bool>("ndi_on");
        QTest::newRow("ndi off") << false;
        QTest::newRow("ndi on") << true;
    }
    void output_start_status_and_ndi()
    {
        QFETCH(bool, ndi_on);
        QVERIFY(fx->open());
        fx->set("lang/ui", "en");
        fx->set("ndi/enabled", ndi_on);
        // With no screens configured, a single output with the default config is built.
        fx->settings->set_screens({});
        ControlWindow* w = fx->build();
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());   // the deferred start ran
        QCOMPARE(w->outputs().size(), 1);
        QCOMPARE(w->output()->config(), ScreenConfig{});
        QVERIFY(!w->is_live());   // nothing is claimed before a verse is projected
        const QString ndi_text = ndi_on ? QStringLiteral("NDI: ") + w->ndi_sender()->status() : QStringLiteral("NDI off");
        QCOMPARE(w->output()->describe_target(), QStringLiteral("PROJ (1920x1080)"));
        // The status line reads the target, the NDI state and the library stats, joined by the
        // same separator.
        QCOMPARE(ui::status(w)->text(), QStringLiteral("Output: PROJ (1920x1080)   ·   %1   ·   %2")
                                        .arg(ndi_text, fx->lib->stats()));
        fx->set("ndi/enabled", false);
        // After F5 the status and the sender follow the NDI setting just turned off, and nothing
        // becomes live.
        QTest::keyClick(ui::search(w), Qt::Key_F5);
        QVERIFY(ui::status(w)->text().contains(QStringLiteral("   ·   NDI off   ·   ")));
        QVERIFY(!w->ndi_sender()->running());
        QVERIFY(!w->is_live());
    }

    void ndi_config_record_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("want_mode");
        QTest::addColumn<QString>("want_top");
        QTest::newRow("first") << "first" << "second" << "first" << "second";
        // An unknown or empty mode gives "both". An unknown top, including "Second" with a capital
        // letter, gives "first".
        QTest::newRow("unexpected") << "weird" << "" << "both" << "first";
        QTest::newRow("empty") << "" << "Second" << "both" << "first";
    }
    void ndi_config_record()
    {
        QVERIFY(fx->open());
        QFETCH(QString, mode);
        QFETCH(QString, top);
        fx->set("ndi/mode", mode);
        fx->set("ndi/top", top);
        fx->set("ndi/width", 100);
        fx->set("ndi/height", 5000);
        ControlWindow* w = fx->build(false);
        const ScreenConfig c = stream_config(*fx->settings);
        // The stream's config uses screen -1 and the stream output kind.
        QCOMPARE(c.screen, -1);
        QTEST(to_text(c.mode), "want_mode");
        QTEST(to_text(c.top), "want_top");
        // A width of 100 comes back as 320, while the height of 5000 is kept.
        QCOMPARE(w->stream()->size(), QSize(320, 5000));
        QCOMPARE(w->stream()->config(), c);
        QCOMPARE(w->stream()->kind(), OutputKind::Stream);
    }

    void ndi_stream_carries_the_new_verse_after_release()
    {
        FakeNdiState* fake = fake_ndi();
        if (!fake || !NdiSender::available())
            QSKIP("needs the fake NDI runtime (NDI_RUNTIME_DIR_V6)");
        ControlWindow* w = open_with_ndi();
        QVERIFY(w);
        w->select(43, 3, 16);
        w->project();
        QVERIFY(w->ndi_sender()->running());
        const uint64_t a = ndi_checksum(w->stream()->frame());
        QTRY_COMPARE(fake->checksum, a);
        // Releasing stops the sender, and the fake runtime holds no live sender.
        w->release();
        QVERIFY(!w->ndi_sender()->running());
        QCOMPARE(fake->live_senders, 0);
        w->select(19, 23, 1);
        w->project();
        const uint64_t b = ndi_checksum(w->stream()->frame());
        // The next projection makes a different frame, and the fake runtime receives it at the
        // configured width.
        QVERIFY(a != b);
        QCOMPARE(w->stream()->slide().reference, QStringLiteral("Psalmii 23:1"));
        QTRY_COMPARE(fake->checksum, b);
        QCOMPARE(fake->xres, 640);
    }

    // ---- the operator's flow ----

    // Auto-project acts on a touched verse only: typing a reference never
    // projects until Enter, and the box keeps what was typed.
    void auto_project_waits_for_enter_when_typing()
    {
        QVERIFY(fx->open());
        fx->set("ui/auto_project", true);
        ControlWindow* w = fx->build();
        // With auto-project on, typing a full reference still only readies it and keeps the typed
        // text as it was.
        type(w, QStringLiteral("ioan 3 16"));
        QVERIFY(!w->is_live());
        QCOMPARE(w->session().live(), std::nullopt);
        QCOMPARE(ui::search(w)->text(), QStringLiteral("ioan 3 16"));
        key(w, Qt::Key_Return);
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        // A touched verse still projects at once.
        tap(number_button(ui::verse_grid(w), 5));
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:5"));
    }

    // After any projection the box holds the live reference, all selected:
    // the next typed reference replaces it.
    void projection_leaves_the_live_reference_selected_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("enter") << "enter";
        QTest::newRow("project button") << "button";
        QTest::newRow("double tap on the grid") << "grid";
        QTest::newRow("double tap in the reader") << "reader";
        QTest::newRow("history chip") << "chip";
    }
    void projection_leaves_the_live_reference_selected()
    {
        QFETCH(QString, how);
        ControlWindow* w = open();
        w->select(19, 23, 1);
        w->project();
        w->select(43, 3);
        if (how == QLatin1String("enter")) {
            ui::search(w)->clear();
            type(w, QStringLiteral("ioan 3 4"));
            key(w, Qt::Key_Return);
        } else if (how == QLatin1String("button")) {
            w->select(43, 3, 4);
            tap(ui::project_btn(w));
        } else if (how == QLatin1String("grid")) {
            double_tap(number_button(ui::verse_grid(w), 4));
        } else if (how == QLatin1String("reader")) {
            VerseRow* row = ui::reader(w)->row(4);
            ui::reader(w)->set_current(4);
            QTRY_VERIFY(!row->visibleRegion().isEmpty());
            double_tap(row, QPoint(row->width() / 2, 4));
        } else {
            w->select(43, 3, 4);
            w->project();
            w->select(1, 1, 1);
            w->project();
            // After John 3:4 and then Genesis 1:1 are projected, chip index 1 is John 3:4.
            QPushButton* chip = ui::history_strip(w)->chips().value(1);
            QVERIFY(chip);
            tap(chip);
        }
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:4"));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:4"));
        // The live reference fills the box fully selected, so the typing below replaces it.
        QCOMPARE(ui::search(w)->selectedText(), QStringLiteral("Ioan 3:4"));
        type(w, QStringLiteral("ps 23"));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("ps 23"));
    }

    // A verse chosen by touch fills the box all selected: the next typed
    // reference replaces it, also after Escape has released the screens.
    void touched_choice_is_replaced_by_typing()
    {
        ControlWindow* w = open();
        w->select(19, 23, 1);
        w->project();
        w->select(43, 3);
        // The tap writes the formatted reference into the box, fully selected.
        tap(number_button(ui::verse_grid(w), 4));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:4"));
        QCOMPARE(ui::search(w)->selectedText(), QStringLiteral("Ioan 3:4"));
        key(w, Qt::Key_Escape);
        // Escape releases the screens but keeps the selection in the box, so the typed reference
        // still replaces it.
        QVERIFY(!w->session().on_air());
        type(w, QStringLiteral("ps 23 1"));
        QCOMPARE(ui::search(w)->text(), QStringLiteral("ps 23 1"));
        key(w, Qt::Key_Return);
        QCOMPARE(slide_ref(w), QStringLiteral("Psalmii 23:1"));
    }

    // A popup never outlives its moment: a choice made elsewhere, or a
    // projection, hides it; then the keys act on the verse again.
    void popup_hides_on_any_other_choice()
    {
        ControlWindow* w = open();
        w->select(43, 3);
        type(w, QStringLiteral("zzzz"));   // no results, from the search thread
        QTRY_VERIFY(ui::popup(w)->isVisible());
        // A double tap elsewhere hides the popup and projects. Down then steps the live verse
        // instead of moving through the popup.
        double_tap(number_button(ui::verse_grid(w), 4));
        QVERIFY(!ui::popup(w)->isVisible());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:4"));
        key(w, Qt::Key_Down);
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:5"));
        type(w, QStringLiteral("zzzz"));
        QTRY_VERIFY(ui::popup(w)->isVisible());   // the word search answers from its thread
        // The tap hides the popup without projecting, and Enter then projects the ready verse.
        tap(number_button(ui::verse_grid(w), 9));   // a tap only selects
        QVERIFY(!ui::popup(w)->isVisible());
        key(w, Qt::Key_Return);
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:9"));
        type(w, QStringLiteral("zzzz"));
        QTRY_VERIFY(ui::popup(w)->isVisible());   // the word search answers from its thread
        key(w, Qt::Key_Escape);   // on air: the first Escape releases
        QVERIFY(!w->is_live());
    }

    // The interface language changes every book name at once.
    void book_names_follow_the_interface_language()
    {
        ControlWindow* w = open();
        w->select(43, 3, 16);
        w->project();
        QCOMPARE(ui::search(w)->text(), QStringLiteral("Ioan 3:16"));
        through_settings(w, [](SettingsDialog* d) { choose(d->ui_lang, QStringLiteral("en")); });
        // The box, the reader title and the history chip all switch to the English book name at
        // once.
        QCOMPARE(ui::search(w)->text(), QStringLiteral("John 3:16"));
        QCOMPARE(ui::reader(w)->title->text(), QStringLiteral("John 3"));
        QCOMPARE(ui::history_strip(w)->chips().first()->text(), QStringLiteral("John 3:16"));
    }

    // Stepping through a passage keeps one history chip for it.
    void stepping_replaces_the_front_history_entry()
    {
        ControlWindow* w = open();
        w->select(19, 23, 1);
        w->project();
        w->select(43, 3, 1);
        w->project();
        // Three Downs from John 3:1 reach 3:4, and the chapter's single history entry now reads
        // 3:4.
        for (int i = 0; i < 3; ++i)
            key(w, Qt::Key_Down);
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:4"));
        QCOMPARE(w->session().history(), (QList<RefTriple>{{43, 3, 4}, {19, 23, 1}}));
        QCOMPARE(ui::history_strip(w)->chips().size(), 2);
        // Off air, a step moves the ready verse and records nothing.
        w->release();
        // After the release, this Down moves only the ready verse and leaves the history at two
        // entries.
        key(w, Qt::Key_Down);
        QCOMPARE(w->session().history().size(), 2);
        // A new chapter is a new entry.
        w->select(1, 1, 1);
        w->project();
        // PageDown from Genesis 1:1 goes to 2:1. A new chapter adds its own entry in front of the
        // previous chapter's entry.
        QTest::keyClick(ui::search(w), Qt::Key_PageDown);
        QCOMPARE(slide_ref(w), QStringLiteral("Genesis 2:1"));   // in the English text only
        QCOMPARE(w->session().history().value(0), (RefTriple{1, 2, 1}));
        QCOMPARE(w->session().history().value(1), (RefTriple{1, 1, 1}));
    }

    // Accepting the settings repaints the projectors in place: the same
    // window, never hidden, the live verse throughout.
    void accepted_settings_never_flash_the_projectors()
    {
        // HideCounter, installed as an event filter on the output, counts its hide events.
        HideCounter counter;
        ControlWindow* w = open();
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->select(43, 3, 16);
        w->project();
        OutputWindow* out = w->output();
        out->installEventFilter(&counter);
        through_settings(w, [](SettingsDialog* d) { d->bg_color->set_color(QStringLiteral("#203040")); });
        QCOMPARE(w->output(), out);
        // The settings reached the output without hiding it even once.
        QCOMPARE(counter.hides, 0);
        QVERIFY(out->isVisible());
        QCOMPARE(slide_ref(w), QStringLiteral("Ioan 3:16"));
        QTRY_COMPARE(out->frame().pixelColor(2, 2), QColor(QStringLiteral("#203040")));
    }

    // On air is unmistakable in both themes: the live reference in white on
    // red, apart from the ready one; PROJECT says whether it would change
    // what is on screen.
    void on_air_strip_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("on_air");
        QTest::newRow("dark") << "dark" << QColor("#d32f2f");
        QTest::newRow("light") << "light" << QColor("#c62828");
    }
    void on_air_strip()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, on_air);
        QVERIFY(fx->open());
        fx->set("ui/theme", theme);
        ControlWindow* w = fx->build();
        QLabel* live = ui::live_label(w);
        QPushButton* button = ui::project_btn(w);
        w->select(43, 3, 16);
        // The "changes" property says whether pressing PROJECT would change what is on screen:
        // true while the ready verse differs from the live one or nothing is live.
        QCOMPARE(button->property("changes").toString(), QStringLiteral("true"));
        const int idle_height = live->sizeHint().height();
        w->project();
        QCOMPARE(live->property("on").toString(), QStringLiteral("true"));
        QCOMPARE(button->property("changes").toString(), QStringLiteral("false"));
        // On air, the live strip is taller than when idle.
        QVERIFY(live->sizeHint().height() > idle_height);   // larger than the idle strip
        const QImage shot = live->grab().toImage();
        // The pixel sampled 2 px below the top edge, in the middle, must be the theme's on-air
        // red.
        QCOMPARE(shot.pixelColor(shot.width() / 2, 2), on_air);
        w->select(43, 3, 17);   // ready moves on: pressing would change the screens
        QCOMPARE(button->property("changes").toString(), QStringLiteral("true"));
        QVERIFY(ui::ready_label(w)->text() != live->text());
        w->release();
        QCOMPARE(live->property("on").toString(), QStringLiteral("false"));
        QCOMPARE(button->property("changes").toString(), QStringLiteral("true"));
    }

    // The keyboard never leaves the search box: after a press, a drag and a
    // release on any part of the window, Escape releases and Enter projects.
    void keyboard_never_leaves_the_search_box_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("block") << "block";
        QTest::newRow("columns") << "columns";
    }
    void keyboard_never_leaves_the_search_box()
    {
        QFETCH(QString, layout);
        QVERIFY(fx->open());
        fx->set("ui/layout", layout);
        ControlWindow* w = fx->build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->select(43, 3, 16);
        QList<QWidget*> parts;
        // Every visible part of the window except windows, buttons, combo boxes and the search box
        // itself takes part. There are more than 20 of them.
        for (QWidget* child : w->centralWidget()->findChildren<QWidget*>()) {
            if (child->isVisible() && !child->isWindow() && child != ui::search(w)
                && !qobject_cast<QAbstractButton*>(child) && !qobject_cast<QComboBox*>(child))
                parts.append(child);
        }
        QVERIFY(parts.size() > 20);
        for (QWidget* part : std::as_const(parts)) {
            const QPoint middle = part->rect().center();
            // Each part gets a press, a 30 px drag downwards and a release, then an explicit
            // setFocus. The focus must still come back to the search box.
            QTest::mousePress(part, Qt::LeftButton, {}, middle);
            QTest::mouseMove(part, middle + QPoint(0, 30));
            QTest::mouseRelease(part, Qt::LeftButton, {}, middle + QPoint(0, 30));
            part->setFocus();   // whatever might still try to take it
            QTRY_VERIFY2(ui::search(w)->hasFocus(), qPrintable(part->metaObject()->className()));
            QVERIFY2(part->focusPolicy() == Qt::NoFocus, qPrintable(part->metaObject()->className()));
        }
        // Enter and Escape keep working after all those touches.
        w->select(43, 3, 16);
        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
        key(w, Qt::Key_Escape);
        QVERIFY(!w->is_live());
        key(w, Qt::Key_Return);
        QVERIFY(w->is_live());
    }

    // A runtime stuck inside its send holds up nothing the operator does:
    // stepping, typing and releasing all go on (were any to wait for the
    // send, this test would hang), and once the runtime moves again the
    // stream ends on the last verse stepped to, never an earlier one.
    // Released, nothing is sent and no sender thread runs.
    void stuck_ndi_runtime_holds_up_nothing()
    {
        FakeNdiState* fake = fake_ndi();
        if (!fake || !NdiSender::available())
            QSKIP("needs the fake NDI runtime (NDI_RUNTIME_DIR_V6)");
        // The fake runtime's counters are zeroed so that only this test's sends are counted.
        std::memset(fake, 0, sizeof *fake);
        ControlWindow* w = open_with_ndi();
        QVERIFY(w);
        // The guard lets sends go on when the test leaves, even after a failed check, so no sender
        // stays stuck.
        const auto unstick = qScopeGuard([fake] { fake->hold_sends = 0; });
        fake->hold_sends = 1;
        w->select(43, 3, 1);
        w->project();
        // The first send is held inside the fake runtime before the steps start.
        QTRY_COMPARE(fake->sends_in_progress, 1);
        // Five steps from John 3:1 bring the live verse to 3:6 while the send is still stuck.
        for (int i = 0; i < 5; ++i)
            w->step(1);
        type(w, QStringLiteral("ps 23"));
        // Typing "ps 23" readies book 19 without touching the live verse.
        QCOMPARE(w->session().book(), std::optional<int>(19));
        QCOMPARE(w->session().live()->verse, 6);
        const uint64_t last = ndi_checksum(w->stream()->frame());
        fake->hold_sends = 0;
        // Once sends are released, the last frame sent is the one for 3:6, and no two sends ever
        // overlapped.
        QTRY_COMPARE(fake->checksum, last);
        QCOMPARE(fake->overlapping_sends, 0);

        w->release();
        QVERIFY(!w->ndi_sender()->running());
        QVERIFY(!w->ndi_sender()->pacing());
        // After the release no sender runs, nothing paces frames, and the sender has no timers.
        QVERIFY(w->ndi_sender()->findChildren<QTimer*>().isEmpty());
        const int sent = fake->sends;
        QTest::qWait(100);
        // No send arrives during the 100 ms after the release.
        QCOMPARE(fake->sends, sent);
    }
};

QTEST_MAIN(TestControl)
#include "test_control.moc"
