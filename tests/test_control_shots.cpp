// The whole control window on a real X server at the screen's size, in both
// layouts and both themes, at touch scales 1 and 2, with a verse on screen
// and another one ready: the window fits the screen, no label or button is
// cut and no touch button overlaps another. The settings dialog opened over
// it shows every tab title and whole screen rows. With SHOT_DIR set, each
// case also saves a screenshot there.

#include "settings_dialog.h"
#include "test_control_fixture.h"
#include "touch_checks.h"
#include "widgets.h"
#include "passage_fixture.h"
#include "plan_runner.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace versalume;
using namespace versalume::testing;

class ControlShots : public QObject {
    Q_OBJECT

    // The first monitor's free area: the window is placed over all of it,
    // as a maximised window is (there is no window manager under Xvfb).
    static QRect first_area() { return QGuiApplication::screens().first()->availableGeometry(); }

    // The fixture's library opened, the window placed over the screen in
    // the given layout.
    static bool open_over_screen(ControlFixture& fx, const QString& layout)
    {
        if (!fx.open())
            return false;
        place_over_screen(fx);
        fx.set("ui/layout", layout);
        return true;
    }

    static void place_over_screen(ControlFixture& fx)
    {
        const QRect area = first_area();
        fx.set("ui/geometry", QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
        fx.set("ui/maximised", false);
    }

    // The window fits its screen's free area; no label or button is cut; in
    // the touch panels nothing overlaps, leaves its panel, is cut or falls
    // below a fingertip; the translation bar stays in the reader.
    static void check_fits(ControlWindow* w, const QRect& area)
    {
        QVERIFY2(w->minimumSizeHint().width() <= area.width() && w->minimumSizeHint().height() <= area.height(),
                 qPrintable(QStringLiteral("floor %1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
        QCOMPARE(w->frameGeometry().size().boundedTo(area.size()), w->frameGeometry().size());
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty() && !qobject_cast<ElidedLabel*>(label))
                QVERIFY2(label->sizeHint().width() <= label->width() + 1,
                         qPrintable(QStringLiteral("cut label %1: %2").arg(label->objectName(), label->text())));
            if (label->isVisible() && label->wordWrap() && !label->text().isEmpty())
                QVERIFY2(label->heightForWidth(label->width()) <= label->height() + 1,
                         qPrintable(QStringLiteral("cut lines %1: %2").arg(label->objectName(), label->text())));
        }
        for (QPushButton* button : w->findChildren<QPushButton*>()) {
            if (button->isVisible() && !button->text().isEmpty() && !qobject_cast<StageTab*>(button))
                QVERIFY2(button->minimumSizeHint().width() <= button->width() + 1,
                         qPrintable(QStringLiteral("cut button %1: %2 (%3 px in %4)")
                                        .arg(button->objectName(), button->text())
                                        .arg(button->minimumSizeHint().width())
                                        .arg(button->width())));
        }
        QList<QWidget*> panels = {ui::book_grid(w), ui::chapter_grid(w), ui::verse_grid(w), ui::translations(w)};
        if (ui::block(w))
            panels << ui::block(w)->tabs;
        for (QWidget* panel : panels) {
            if (!panel->isVisible())
                continue;
            const QStringList found = faults(panel);
            QVERIFY2(found.isEmpty(), qPrintable(panel->metaObject()->className() + QStringLiteral(":\n")
                                                 + found.mid(0, 6).join(QLatin1Char('\n'))));
        }
        const QRect reader(ui::reader(w)->mapTo(w, QPoint(0, 0)), ui::reader(w)->size());
        QVERIFY(reader.contains(QRect(ui::translations(w)->mapTo(w, QPoint(0, 0)), ui::translations(w)->size())));
    }

    static void layout_rows()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("block") << "block";
        QTest::newRow("columns") << "columns";
    }

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs on a real X server (with_xvfb.sh)");
    }

    void fits_the_screen_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 2.0}) {
            const QString suffix = scale == 1.0 ? QString() : QStringLiteral("-scale2");
            const auto row = [&](const char* tag) { return qPrintable(QString::fromLatin1(tag) + suffix); };
            QTest::newRow(row("block-dark")) << "block" << "dark" << "ro" << scale;
            QTest::newRow(row("block-light")) << "block" << "light" << "en" << scale;
            QTest::newRow(row("columns-dark")) << "columns" << "dark" << "en" << scale;
            QTest::newRow(row("columns-light")) << "columns" << "light" << "ro" << scale;
        }
    }
    void fits_the_screen()
    {
        QFETCH(QString, layout);
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        QFETCH(double, scale);
        ControlFixture fx;
        QVERIFY(open_over_screen(fx, layout));
        const QRect area = first_area();
        fx.set("ui/theme", theme);
        fx.set("lang/ui", lang);
        fx.set("ui/touch_scale", scale);
        fx.settings->set_history({{19, 23, 1}, {1, 1, 1}, {66, 22, 21}, {65, 1, 3}});
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());

        w->select(43, 3, 16);
        w->project();
        w->select(43, 3, 18);
        QTest::qWait(300);   // the reader re-centres after layout
        check_fits(w, area);
        if (QTest::currentTestFailed())
            return;

        const QByteArray dir = qgetenv("SHOT_DIR");
        if (!dir.isEmpty()) {
            const QString name = QStringLiteral("%1/control-%2-%3x%4.png")
                                     .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(QTest::currentDataTag()))
                                     .arg(area.width())
                                     .arg(area.height());
            QVERIFY(w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(name));
            // The strip and the button bar: what is ready, what is on air.
            const QRect strip = (in_parent(ui::ready_label(w), w) | in_parent(ui::live_label(w), w)
                                 | in_parent(ui::release_btn(w), w))
                                    .adjusted(-8, -8, 8, 8);
            QVERIFY(w->grab(strip).save(QStringLiteral("%1/onair-%2-%3x%4.png")
                                            .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(QTest::currentDataTag()))
                                            .arg(area.width())
                                            .arg(area.height())));
            if (layout == QLatin1String("block") && theme == QLatin1String("dark") && scale == 1.0
                && w->output()->isVisible()) {
                QScreen* out = w->output()->screen();
                const QRect g = out->geometry();
                QVERIFY(out->grabWindow(0, 0, 0, g.width(), g.height())
                            .save(QStringLiteral("%1/output-%2x%3.png").arg(QString::fromLocal8Bit(dir)).arg(g.width()).arg(g.height())));
            }
        }
    }

    // Every touch scale the settings dialog offers, with the longest strip
    // the operator meets (a paged passage on screen, another ready, a note
    // naming a file): the window fits its screen, nothing is cut, and a
    // larger scale never gives smaller buttons, as a scale lowered to fit
    // the screen once made scale 2 smaller than scale 1.
    void fits_at_every_offered_scale_data()
    {
        layout_rows();
    }
    void fits_at_every_offered_scale()
    {
        QFETCH(QString, layout);
        const QRect area = first_area();
        int last_height = 0;
        for (double scale : {0.8, 1.0, 1.3, 1.5, 1.75, 2.0}) {
            ControlFixture fx;
            QVERIFY(fixture::write_passage_fixture_db(fx.db_path()));
            QVERIFY(open_over_screen(fx, layout));
            fx.set("lang/ui", "ro");
            fx.set("ui/touch_scale", scale);
            fx.settings->set_history({{19, 119, 1, 40}, {46, 13, 4, 7}, {22, 2, 10, 14}, {1, 1, 1}});
            ControlWindow* w = fx.build();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTRY_VERIFY(!ui::status(w)->text().isEmpty());
            type(w, QStringLiteral("ps 119 1-40"));
            key(w, Qt::Key_Return);
            key(w, Qt::Key_Down);
            QTRY_VERIFY(ui::live_label(w)->text().contains(QStringLiteral("pagina 2/")));
            type(w, QStringLiteral("cant 2 10-14"));
            emit w->plan().message(QStringLiteral("Planul nu a putut fi salvat: /home/operator/.config/Versalume/"
                                                  "plan-duminica-dimineata.txt: Permission denied"));
            QTest::qWait(100);
            check_fits(w, area);
            if (QTest::currentTestFailed()) {
                qWarning("at touch scale %.2f", scale);
                return;
            }
            // The note keeps its start and its end, shortened between them.
            const QString note = qobject_cast<ElidedLabel*>(ui::note_label(w))->shown_text();
            QVERIFY2(note.startsWith(QStringLiteral("Planul")) && note.endsWith(QStringLiteral("denied")), qPrintable(note));
            const int height = ui::project_btn(w)->height();
            QVERIFY2(height >= last_height, qPrintable(QStringLiteral("PROJECT %1 px high at scale %2, %3 px below it")
                                                           .arg(height).arg(scale).arg(last_height)));
            last_height = height;
        }
    }

    // A touch size changed while the program runs, up and back down, keeps
    // the window on its screen with nothing cut, as at a start.
    void scale_changed_while_running_data()
    {
        layout_rows();
    }
    void scale_changed_while_running()
    {
        QFETCH(QString, layout);
        ControlFixture fx;
        QVERIFY(open_over_screen(fx, layout));
        const QRect area = first_area();
        fx.settings->set_history({{19, 23, 1}, {1, 1, 1}, {66, 22, 21}, {65, 1, 3}});
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->select(43, 3, 16);
        w->project();
        for (double scale : {2.0, 0.8, 1.5}) {
            fx.set("ui/touch_scale", scale);
            w->apply_settings();
            QTest::qWait(100);   // the touch widgets measure again from the event loop
            check_fits(w, area);
            if (QTest::currentTestFailed()) {
                qWarning("after a change to touch scale %.2f", scale);
                return;
            }
        }
    }

    // The columns layout stacks the chapter and verse grids in one column:
    // with the 150 psalms and the 176 verses of Psalm 119 both page in bands
    // an operator can use, and nothing overlaps.
    void columns_page_long_books_in_large_bands_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("least_page");
        // At scale 1 a 1366 px screen once paged the psalms 6 at a time. At
        // scale 2 the window has made its cells as large as the screen
        // allows, and the narrow column holds fewer of them.
        QTest::newRow("scale 1") << 1.0 << 12;
        QTest::newRow("scale 2") << 2.0 << 6;
    }
    void columns_page_long_books_in_large_bands()
    {
        QFETCH(double, scale);
        QFETCH(int, least_page);
        ControlFixture fx;
        std::vector<fixture::FixtureVerse> verses;
        for (int tid : {1, 2}) {
            for (int chapter = 1; chapter <= 150; ++chapter) {
                const int last = chapter == 119 ? 176 : 3;
                for (int verse = 1; verse <= last; ++verse)
                    verses.push_back({tid, 19, chapter, verse, QStringLiteral("Ps %1:%2").arg(chapter).arg(verse)});
            }
        }
        QVERIFY(fixture::write_fixture_db(fx.db_path(), fixture::default_fixture_translations(), verses));
        QVERIFY(open_over_screen(fx, QStringLiteral("columns")));
        const QRect area = first_area();
        fx.set("ui/touch_scale", scale);
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->select(19, 119, 1);
        QTest::qWait(100);
        for (RangeGrid* grid : {ui::chapter_grid(w), ui::verse_grid(w)}) {
            QVERIFY2(grid->page_size() >= least_page,
                     qPrintable(QStringLiteral("%1 numbers in pages of %2 at %3x%4")
                                    .arg(grid->count()).arg(grid->page_size()).arg(grid->width()).arg(grid->height())));
            const QStringList found = faults(grid);
            QVERIFY2(found.isEmpty(), qPrintable(found.mid(0, 6).join(QLatin1Char('\n'))));
        }
    }

    // Opened over the control window as the operator opens it, with two
    // screen rows: the dialog fits the screen, every tab title shows without
    // scroll arrows and each screen row shows all its controls.
    void settings_dialog_shows_everything()
    {
        ControlFixture fx;
        QVERIFY(open_over_screen(fx, QStringLiteral("block")));
        const QRect area = first_area();
        fx.settings->set_screens({{-1, ScreenMode::Both, TopText::First}, {0, ScreenMode::Second, TopText::Second}});
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        SettingsDialog dialog(*fx.lib, *fx.settings, w);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(area.contains(dialog.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
        auto* tabs = dialog.findChild<QTabWidget*>();
        QVERIFY(tabs->tabBar()->width() >= tabs->tabBar()->sizeHint().width());

        const QStringList names = {"look", "languages", "screens", "text", "ndi", "remote"};
        QCOMPARE(tabs->count(), names.size());
        const QByteArray dir = qgetenv("SHOT_DIR");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QTest::qWait(50);
            if (!dir.isEmpty())
                QVERIFY(dialog.grab().save(QStringLiteral("%1/settings-%2-%3-%4x%5.png")
                                               .arg(QString::fromLocal8Bit(dir))
                                               .arg(i + 1)
                                               .arg(names[i])
                                               .arg(area.width())
                                               .arg(area.height())));
        }

        tabs->setCurrentIndex(2);
        QTest::qWait(50);
        for (ScreenRow* row : dialog._screen_rows) {
            auto* scroll = qobject_cast<QScrollArea*>(row->parentWidget()->parentWidget()->parentWidget());
            QVERIFY(scroll);
            const QRect view = scroll->viewport()->rect();
            for (QWidget* part : std::initializer_list<QWidget*>{row->screen, row->mode, row->top, row->remove}) {
                const QRect r(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
                QVERIFY2(view.contains(r), qPrintable(part->metaObject()->className()));
            }
            QVERIFY(row->remove->width() >= row->remove->minimumSizeHint().width());
        }
    }

    // The service plan in use: an item on screen, the next one marked, a
    // passage, and a line the plan could not read. With SHOT_DIR set, saved
    // as plan-<layout>-<size>.png.
    void plan_in_use_data()
    {
        layout_rows();
    }
    void plan_in_use()
    {
        QFETCH(QString, layout);
        ControlFixture fx;
        QVERIFY(open_over_screen(fx, layout));
        const QRect area = first_area();
        fx.set("lang/ui", "ro");
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->plan().plan().add_text(QStringLiteral("gen 1 1-3\nps 23\nIoan 3:16-18\npredica: Ioan 3\nrev 22 21\nIuda 1:24-25"));
        QVERIFY(w->plan().project(1));
        QVERIFY(w->plan().make_ready(2));
        QTest::qWait(300);
        check_fits(w, area);
        if (QTest::currentTestFailed())
            return;
        const QByteArray dir = qgetenv("SHOT_DIR");
        if (!dir.isEmpty()) {
            const QString name = QStringLiteral("%1/plan-%2-%3x%4.png")
                                     .arg(QString::fromLocal8Bit(dir), layout)
                                     .arg(area.width())
                                     .arg(area.height());
            QVERIFY(w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(name));
        }
    }
};

QTEST_MAIN(ControlShots)
#include "test_control_shots.moc"
