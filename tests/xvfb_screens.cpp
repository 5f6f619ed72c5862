// Monitors that go away and come back while the program runs, on a real X
// server (run through with_xvfb.sh with MONITORS=2 or 3): a live output whose
// monitor is removed hides and never lands on the operator's monitor; it
// takes its monitor again with the live verse when the monitor is back.

#include "test_control_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace versalume;
using namespace versalume::testing;

class XvfbScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ControlFixture> fx;

    static int monitors() { return int(QGuiApplication::screens().size()); }

    static QScreen* screen_named(const QString& name)
    {
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->name() == name)
                return s;
        }
        return nullptr;
    }

    ControlWindow* open_on_first(const QList<ScreenConfig>& screens) { return fx->build_on_first(screens); }

    // Full-screen on the named monitor, as the operator sees it.
    static bool shows_on(OutputWindow* o, const QString& name)
    {
        return QTest::qWaitFor([o, name] {
            QScreen* s = screen_named(name);
            return s && o->isVisible() && o->windowHandle() && o->windowHandle()->screen() == s
                && o->geometry() == s->geometry();
        });
    }

    // Ioan 3:16 live, the first output full-screen on MON-B.
    static bool project_on_second(ControlWindow* w)
    {
        w->select(43, 3, 16);
        w->project();
        return shows_on(w->outputs()[0], QStringLiteral("MON-B"));
    }

    // Nothing of the program but the control window is visible, and the
    // control window has not moved.
    static bool only_control_visible(ControlWindow* w, const QRect& control_geometry)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != w && top->isVisible())
                return false;
        }
        return w->screen()->name() == QLatin1String("MON-A") && w->geometry() == control_geometry;
    }

    static void remove_monitor()
    {
        QSignalSpy removed(qApp, &QGuiApplication::screenRemoved);
        QCOMPARE(QProcess::execute("xrandr", {"--delmonitor", "MON-B"}), 0);
        QTRY_VERIFY(removed.count() > 0);
        QVERIFY(!screen_named("MON-B"));
        // Whatever Qt does with the windows of a removed screen happens now.
        QTest::qWait(300);
    }

    static void add_monitor(const QString& name = QStringLiteral("MON-B"))
    {
        const int x = 1920 * (name.back().unicode() - 'A');
        QSignalSpy added(qApp, &QGuiApplication::screenAdded);
        QCOMPARE(QProcess::execute("xrandr", {"--setmonitor", name,
                                              QStringLiteral("1920/508x1080/286+%1+0").arg(x), "none"}),
                 0);
        QTRY_VERIFY(added.count() > 0);
        QTRY_VERIFY(screen_named(name));
        QTest::qWait(300);
    }

    // A monitor added back comes last in Qt's list: the monitors after it
    // go and come again so that every test starts with MON-A, MON-B, MON-C.
    static void restore_order()
    {
        if (!screen_named("MON-B"))
            add_monitor();
        QStringList names;
        for (QScreen* s : QGuiApplication::screens())
            names.append(s->name());
        for (const QString& name : names.mid(1, names.indexOf("MON-B") - 1)) {
            QSignalSpy removed(qApp, &QGuiApplication::screenRemoved);
            QCOMPARE(QProcess::execute("xrandr", {"--delmonitor", name}), 0);
            QTRY_VERIFY(removed.count() > 0);
            add_monitor(name);
        }
    }

private slots:
    void init() { fx = std::make_unique<ControlFixture>(); }

    void cleanup()
    {
        fx.reset();
        restore_order();
    }

    void live_output_waits_for_its_monitor_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("second monitor by index") << 1;
        QTest::newRow("automatic") << -1;
    }

    void live_output_waits_for_its_monitor()
    {
        QFETCH(int, index);
        ScreenConfig config;
        config.screen = index;
        ControlWindow* w = open_on_first({config});
        QVERIFY(w);
        const QRect control_geometry = w->geometry();
        QVERIFY(project_on_second(w));
        OutputWindow* out = w->outputs()[0];

        remove_monitor();
        QVERIFY(!out->isVisible());
        QVERIFY(only_control_visible(w, control_geometry));
        QVERIFY(ui::status(w)->text().startsWith(QStringLiteral("Output: —")));
        // The verse stays live: stepping follows it, RELEASE can end it.
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  John 3:16"));
        QVERIFY(ui::release_btn(w)->isEnabled());
        key(w, Qt::Key_Up);
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  John 3:15"));
        QTest::qWait(100);
        QVERIFY(only_control_visible(w, control_geometry));

        add_monitor();
        QVERIFY(shows_on(out, "MON-B"));
        QCOMPARE(out->slide().reference, QStringLiteral("Ioan 3:15"));
        QVERIFY(ui::status(w)->text().startsWith(QStringLiteral("Output: MON-B (1920x1080)   ·   ")));
        QVERIFY(w->is_live());
        QCOMPARE(w->screen()->name(), QStringLiteral("MON-A"));
    }

    void nothing_live_claims_nothing()
    {
        ControlWindow* w = open_on_first({ScreenConfig{}});
        QVERIFY(w);
        const QRect control_geometry = w->geometry();
        remove_monitor();
        QVERIFY(only_control_visible(w, control_geometry));
        add_monitor();
        QVERIFY(only_control_visible(w, control_geometry));
        QVERIFY(!w->is_live());
        // Resolved again: the first monitor after the control window's.
        QScreen* projector = QGuiApplication::screens().at(1);
        QCOMPARE(w->outputs()[0]->target_screen(), projector);

        // Projected, released, then the monitor goes and comes: still nothing.
        w->select(43, 3, 16);
        w->project();
        QVERIFY(shows_on(w->outputs()[0], projector->name()));
        key(w, Qt::Key_Escape);
        QVERIFY(!w->is_live());
        remove_monitor();
        add_monitor();
        QVERIFY(only_control_visible(w, control_geometry));
    }

    void released_while_waiting_stays_released()
    {
        FakeNdiState* fake = fake_ndi();
        QVERIFY(fx->open());
        fx->set("ndi/enabled", fake && NdiSender::available());
        ControlWindow* w = open_on_first({ScreenConfig{}});
        QVERIFY(w);
        const QRect control_geometry = w->geometry();
        QVERIFY(project_on_second(w));
        remove_monitor();
        QTRY_VERIFY(!w->outputs()[0]->isVisible());
        // The stream carries on while the projector is away.
        if (fake)
            QVERIFY(w->ndi_sender()->running());
        key(w, Qt::Key_Escape);
        QVERIFY(!w->session().live());
        QVERIFY(!w->ndi_sender()->running());
        QVERIFY(!ui::release_btn(w)->isEnabled());
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  screen free"));
        add_monitor();
        QVERIFY(only_control_visible(w, control_geometry));
    }

    // The settings accepted while the monitor is away: the new window waits
    // for it too, rather than taking the screen that is left.
    void rebuilt_while_waiting()
    {
        ControlWindow* w = open_on_first({ScreenConfig{}});
        QVERIFY(w);
        const QRect control_geometry = w->geometry();
        QVERIFY(project_on_second(w));
        remove_monitor();
        w->apply_settings();
        QTest::qWait(200);
        QVERIFY(only_control_visible(w, control_geometry));
        add_monitor();
        QVERIFY(shows_on(w->outputs()[0], "MON-B"));
        QCOMPARE(w->outputs()[0]->slide().reference, QStringLiteral("Ioan 3:16"));
    }

    // Three monitors, an output on each of B and C: only B's output hides,
    // and only it comes back on B.
    void the_other_output_stays()
    {
        if (monitors() < 3)
            QSKIP("needs three monitors");
        const ScreenConfig automatic;
        ControlWindow* w = open_on_first({automatic, automatic});
        QVERIFY(w);
        QVERIFY(project_on_second(w));
        QVERIFY(shows_on(w->outputs()[1], "MON-C"));
        remove_monitor();
        QVERIFY(!w->outputs()[0]->isVisible());
        QVERIFY(shows_on(w->outputs()[1], "MON-C"));
        add_monitor();
        QVERIFY(shows_on(w->outputs()[0], "MON-B"));
        QVERIFY(shows_on(w->outputs()[1], "MON-C"));
    }
};

QTEST_MAIN(XvfbScreens)
#include "xvfb_screens.moc"
