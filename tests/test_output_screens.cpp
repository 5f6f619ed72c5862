// Output windows and screens: which screen a window resolves to, claiming it
// full-screen, releasing it, and a screen that goes away. Runs on whatever
// screens the platform offers (ctest runs it on one offscreen screen, on three
// configured offscreen screens and under Xvfb with two and three monitors);
// cases that need more screens or a real X server skip themselves.

#include "output_window.h"
#include "settings.h"
#include "slide.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace versalume;

class TestOutputScreens : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;

    static QList<QScreen*> screens() { return QGuiApplication::screens(); }
    static bool x11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // An output window showing an empty slide dressed as the settings say.
    std::unique_ptr<OutputWindow> output()
    {
        auto win = std::make_unique<OutputWindow>();
        Slide slide;
        slide.style = slide_style(*m_settings, OutputKind::Screen);
        win->show_slide(slide);
        return win;
    }

    // A shown control window on the first screen, as the operator has it.
    std::unique_ptr<QWidget> control_window()
    {
        auto control = std::make_unique<QWidget>();
        const QRect first = screens().first()->geometry();
        control->setGeometry(first.x() + 50, first.y() + 50, 400, 300);
        control->show();
        if (!QTest::qWaitForWindowExposed(control.get()))
            return nullptr;
        return control;
    }

    static void verify_on(OutputWindow& win, QScreen* screen)
    {
        QTRY_VERIFY(win.is_live());
        QTRY_COMPARE(win.geometry(), screen->geometry());
        QCOMPARE(win.windowHandle()->screen(), screen);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<Settings>(m_dir.filePath("halvern.ini"));
        m_settings->set("output/bg_color", "#0030c0");
        qInfo("%s with %d screen(s)", qPrintable(QGuiApplication::platformName()),
              int(screens().size()));
    }

    void cleanupTestCase() { m_settings.reset(); }

    void explicit_index_wins()
    {
        for (int i = 0; i < screens().size(); ++i) {
            auto win = output();
            QCOMPARE(win->resolve_screen(i, nullptr, screens()), screens().at(i));
            QCOMPARE(win->target_screen(), screens().at(i));
            const QRect geo = screens().at(i)->geometry();
            QCOMPARE(win->describe_target(), QString("%1 (%2x%3)")
                                                 .arg(screens().at(i)->name())
                                                 .arg(geo.width())
                                                 .arg(geo.height()));
        }
        // An index that does not exist chooses automatically.
        auto win = output();
        QCOMPARE(win->resolve_screen(int(screens().size())), screens().first());
        QCOMPARE(win->resolve_screen(99), screens().first());
    }

    // Each automatic window takes the first screen that neither an earlier
    // window nor the control window holds, and the last one when none is free.
    void automatic_windows_avoid_each_other_and_the_control_window()
    {
        const QList<QScreen*> all = screens();
        const int n = int(all.size());

        // A control window never shown has no screen to avoid yet.
        QWidget hidden_control;
        QCOMPARE(output()->resolve_screen(-1, &hidden_control), all.first());

        auto control = control_window();
        QVERIFY(control);
        QCOMPARE(control->windowHandle()->screen(), all.first());
        QList<QScreen*> taken;
        QList<QScreen*> expected;
        for (int i = 0; i < 3; ++i)
            expected << all.at(std::min(i + 1, n - 1));
        for (int i = 0; i < 3; ++i) {
            auto win = output();
            QScreen* screen = win->resolve_screen(-1, control.get(), taken);
            QCOMPARE(screen, expected.at(i));
            taken << screen;
        }
    }

    // Claiming puts the window full-screen on its screen's geometry; release
    // hides it at once.
    void claim_and_release()
    {
        if (screens().size() < 2)
            QSKIP("needs two screens");
        auto control = control_window();
        QVERIFY(control);
        auto first = output();
        auto second = output();
        QList<QScreen*> taken;
        taken << first->resolve_screen(-1, control.get(), taken);
        taken << second->resolve_screen(-1, control.get(), taken);
        QVERIFY(!first->is_live());

        first->claim();
        second->claim();
        verify_on(*first, taken.at(0));
        verify_on(*second, taken.at(1));
        QVERIFY(first->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(first->isFullScreen());
        if (screens().size() > 2)
            QVERIFY(taken.at(0) != taken.at(1));

        if (x11()) {
            // What the projector really shows: the background colour.
            QVERIFY(QTest::qWaitForWindowExposed(first.get()));
            // The keyboard stays with the operator's window: a claimed screen
            // that took the focus would swallow Enter and Escape. The control
            // window activates itself right after claiming, as on PROJECT,
            // before the outputs are even mapped.
            first->release();
            second->release();
            first->claim();
            second->claim();
            control->activateWindow();
            QVERIFY(QTest::qWaitForWindowExposed(first.get()));
            QVERIFY(QTest::qWaitForWindowExposed(second.get()));
            QTest::qWait(300);
            QCOMPARE(QGuiApplication::focusWindow(), control->windowHandle());
            // Grabbing the desktop takes coordinates within the screen.
            QTRY_COMPARE(taken.at(0)->grabWindow(0, 10, 10, 4, 4).toImage().pixel(1, 1),
                         QColor("#0030c0").rgb());
        }

        first->release();
        QVERIFY(!first->is_live());
        QVERIFY(!first->isVisible());
        QVERIFY(second->is_live());
        second->release();
        QVERIFY(!second->is_live());

        // A window claimed again takes its screen anew.
        first->claim();
        verify_on(*first, taken.at(0));
        first->release();
    }

    // Claiming without a resolved screen takes the first one.
    void claim_resolves_when_needed()
    {
        auto win = output();
        QVERIFY(!win->target_screen());
        win->claim();
        QCOMPARE(win->target_screen(), screens().first());
        verify_on(*win, screens().first());
        win->release();
    }

    // A monitor switched off: the window's target reads as none, and the next
    // claim resolves a screen that exists.
    void removed_screen_is_no_target()
    {
        if (!x11() || screens().size() < 2)
            QSKIP("needs an X server with RandR monitors");
        auto win = output();
        QScreen* last = win->resolve_screen(int(screens().size()) - 1);
        QVERIFY(last);
        const QString name = last->name();
        QSignalSpy removed(qApp, &QGuiApplication::screenRemoved);
        QCOMPARE(QProcess::execute("xrandr", {"--delmonitor", name}), 0);
        QTRY_VERIFY(removed.count() > 0);
        QCOMPARE(win->target_screen(), nullptr);
        QCOMPARE(win->describe_target(), QString("—"));
        win->claim();
        QCOMPARE(win->target_screen(), screens().first());
        verify_on(*win, screens().first());
        win->release();
    }
};

QTEST_MAIN(TestOutputScreens)
#include "test_output_screens.moc"
