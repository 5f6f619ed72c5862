// The control window's output windows on a real X server with RandR monitors
// (run through with_xvfb.sh with MONITORS=1, 2 or 3): where automatic and
// explicit outputs land, the one-screen status, release, the NDI stream and
// the outputs an accepted settings dialog keeps.

#include "test_control_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace versalume;
using namespace versalume::testing;

class XvfbControl : public QObject {
    Q_OBJECT

    std::unique_ptr<ControlFixture> fx;

    static int monitors() { return int(QGuiApplication::screens().size()); }

    ControlWindow* open_on_first(const QList<ScreenConfig>& screens) { return fx->build_on_first(screens); }

    static QString target(OutputWindow* o) { return o->target_screen() ? o->target_screen()->name() : QString(); }

    // Projects and checks that every output shows full-screen on its target.
    static bool project_and_wait(ControlWindow* w)
    {
        w->select(43, 3, 16);
        w->project();
        for (OutputWindow* o : w->outputs()) {
            if (!QTest::qWaitFor([o] { return o->isVisible() && o->geometry() == o->target_screen()->geometry(); }))
                return false;
        }
        return true;
    }

private slots:
    void init() { fx = std::make_unique<ControlFixture>(); }
    void cleanup() { fx.reset(); }

    void automatic_outputs_avoid_the_control_screen()
    {
        const ScreenConfig automatic;
        ControlWindow* w = open_on_first({automatic, automatic});
        QVERIFY(w);
        QCOMPARE(w->screen()->name(), QStringLiteral("MON-A"));
        QVERIFY(!w->is_live());   // nothing is claimed before a verse is projected
        switch (monitors()) {
        case 3:
            QCOMPARE(target(w->outputs()[0]), QStringLiteral("MON-B"));
            QCOMPARE(target(w->outputs()[1]), QStringLiteral("MON-C"));
            QVERIFY(ui::status(w)->text().startsWith(
                QStringLiteral("Output: MON-B (1920x1080)  +  MON-C (1920x1080)   ·   NDI off   ·   ")));
            break;
        case 2:
            QCOMPARE(target(w->outputs()[0]), QStringLiteral("MON-B"));
            QCOMPARE(target(w->outputs()[1]), QStringLiteral("MON-B"));
            break;
        default:
            QCOMPARE(target(w->outputs()[0]), QStringLiteral("MON-A"));
            QVERIFY(ui::status(w)->text().startsWith(
                QStringLiteral("Output: MON-A (1920x1080)  +  MON-A (1920x1080)  ·  only one screen   ·   ")));
        }
        QVERIFY(project_and_wait(w));
        QCOMPARE(w->outputs()[0]->slide().reference, QStringLiteral("Ioan 3:16"));
        QVERIFY(w->is_live());
    }

    void explicit_index_is_honoured()
    {
        if (monitors() < 2)
            QSKIP("needs two monitors");
        ScreenConfig on_control;
        on_control.screen = 0;
        ScreenConfig missing;
        missing.screen = 7;   // a projector switched off: chooses automatically
        ControlWindow* w = open_on_first({on_control, missing});
        QVERIFY(w);
        QCOMPARE(target(w->outputs()[0]), QStringLiteral("MON-A"));
        QCOMPARE(target(w->outputs()[1]), QStringLiteral("MON-B"));
        QVERIFY(project_and_wait(w));
    }

    // Accepting the settings with a new background, one entry's mode changed
    // and another entry moved to another monitor: the output that keeps its
    // monitor is the same window, never hidden, repainted in place in the new
    // style; only the moved one is built anew; the live verse stays up.
    void accepted_settings_rebuild_only_the_moved_output()
    {
        if (monitors() < 3)
            QSKIP("needs three monitors");
        HideCounter counter;
        const ScreenConfig automatic;
        ControlWindow* w = open_on_first({automatic, automatic});
        QVERIFY(w);
        QVERIFY(project_and_wait(w));
        OutputWindow* stays = w->outputs()[0];
        QPointer<OutputWindow> moved = w->outputs()[1];
        QCOMPARE(target(stays), QStringLiteral("MON-B"));
        QCOMPARE(target(moved), QStringLiteral("MON-C"));
        QCOMPARE(stays->slide().lines.size(), 2);
        stays->installEventFilter(&counter);
        QSignalSpy gone(moved.data(), &QObject::destroyed);

        through_settings(w, [](SettingsDialog* d) {
            d->bg_color->set_color(QStringLiteral("#203040"));
            choose(d->_screen_rows[0]->mode, QStringLiteral("first"));
            choose(d->_screen_rows[1]->screen, 1);   // MON-B, beside the first
        });

        QCOMPARE(w->outputs().size(), 2);
        QCOMPARE(w->outputs()[0], stays);
        QCOMPARE(counter.hides, 0);
        QVERIFY(stays->isVisible());
        QCOMPARE(stays->windowHandle()->screen()->name(), QStringLiteral("MON-B"));
        QCOMPARE(stays->slide().reference, QStringLiteral("Ioan 3:16"));
        QCOMPARE(stays->slide().lines.size(), 1);   // its entry shows the first text only now
        QTRY_COMPARE(stays->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#203040")));

        QTRY_COMPARE(gone.count(), 1);
        OutputWindow* built = w->outputs()[1];
        QTRY_VERIFY(built->isVisible() && built->windowHandle()->screen()->name() == QLatin1String("MON-B")
                    && built->geometry() == built->windowHandle()->screen()->geometry());
        QCOMPARE(built->slide().reference, QStringLiteral("Ioan 3:16"));
        QCOMPARE(built->slide().lines.size(), 2);
        QTRY_COMPARE(built->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#203040")));
        QCOMPARE(w->session().live(), (RefTriple{43, 3, 16}));
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  John 3:16"));
        QCOMPARE(counter.hides, 0);
    }

    void release_hides_every_output_and_stops_ndi()
    {
        FakeNdiState* fake = fake_ndi();
        if (!fake || !NdiSender::available())
            QSKIP("needs the fake NDI runtime (NDI_RUNTIME_DIR_V6)");
        QVERIFY(fx->open());
        fx->set("ndi/enabled", true);
        fx->set("ndi/fps", 60);
        fx->set("ndi/width", 960);
        fx->set("ndi/height", 540);
        const ScreenConfig automatic;
        ControlWindow* w = open_on_first({automatic, automatic});
        QVERIFY(w);
        QVERIFY(ui::status(w)->text().contains(QStringLiteral("NDI: Versalume @ 60fps")));
        QVERIFY(project_and_wait(w));
        const uint64_t first = ndi_checksum(w->stream()->frame());
        QTRY_COMPARE(fake->checksum, first);
        QCOMPARE(fake->xres, 960);

        QTest::keyClick(ui::search(w), Qt::Key_Escape);
        for (OutputWindow* o : w->outputs())
            QTRY_VERIFY(!o->isVisible());
        QVERIFY(!w->ndi_sender()->running());
        QCOMPARE(fake->live_senders, 0);
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("ON SCREEN:  screen free"));

        // Released, then another verse: the stream carries the new one.
        w->select(1, 1, 1);
        w->project();
        const uint64_t second = ndi_checksum(w->stream()->frame());
        QVERIFY(second != first);
        QTRY_COMPARE(fake->checksum, second);
        QVERIFY(w->is_live());
    }
};

QTEST_MAIN(XvfbControl)
#include "xvfb_control.moc"
