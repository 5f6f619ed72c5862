// The whole control window on a real X server at the screen's size, in both
// layouts and both themes, with a verse on screen and another one ready:
// the window fits the screen and no label or button is cut. With SHOT_DIR
// set, each case also saves a screenshot of the control monitor there.

#include "test_control_fixture.h"
#include "widgets.h"
#include "plan_runner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace versalume;
using namespace versalume::testing;

class ControlShots : public QObject {
    Q_OBJECT

    // The window within the screen, no label or button cut.
    static void fits_and_nothing_cut(ControlWindow* w, const QRect& area)
    {
        QVERIFY2(w->minimumSizeHint().width() <= area.width() && w->minimumSizeHint().height() <= area.height(),
                 qPrintable(QStringLiteral("floor %1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
        QCOMPARE(w->frameGeometry().size().boundedTo(area.size()), w->frameGeometry().size());
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty())
                QVERIFY2(label->sizeHint().width() <= label->width() + 1,
                         qPrintable(QStringLiteral("cut label %1: %2").arg(label->objectName(), label->text())));
        }
        for (QPushButton* button : w->findChildren<QPushButton*>()) {
            if (button->isVisible() && !button->text().isEmpty())
                QVERIFY2(button->minimumSizeHint().width() <= button->width() + 1,
                         qPrintable(QStringLiteral("cut button %1: %2").arg(button->objectName(), button->text())));
        }
    }

private slots:
    void fits_the_screen_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("block-dark") << "block" << "dark" << "ro";
        QTest::newRow("block-light") << "block" << "light" << "en";
        QTest::newRow("columns-dark") << "columns" << "dark" << "en";
        QTest::newRow("columns-light") << "columns" << "light" << "ro";
    }
    void fits_the_screen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs on a real X server (with_xvfb.sh)");
        QFETCH(QString, layout);
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        ControlFixture fx;
        QVERIFY(fx.open());
        // No window manager under Xvfb: the maximised window is emulated by
        // placing it over the whole first monitor.
        const QRect area = QGuiApplication::screens().first()->availableGeometry();
        fx.set("ui/geometry", QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
        fx.set("ui/maximised", false);
        fx.set("ui/layout", layout);
        fx.set("ui/theme", theme);
        fx.set("lang/ui", lang);
        fx.settings->set_history({{19, 23, 1}, {1, 1, 1}, {66, 22, 21}, {65, 1, 3}});
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());

        w->select(43, 3, 16);
        w->project();
        w->select(43, 3, 18);
        QTest::qWait(300);   // the reader re-centres after layout

        fits_and_nothing_cut(w, area);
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
            const QRect strip(ui::ready_label(w)->mapTo(w, QPoint(0, 0)) - QPoint(8, 8),
                              ui::release_btn(w)->mapTo(w, QPoint(ui::release_btn(w)->width(), ui::release_btn(w)->height()))
                                  + QPoint(8, 8));
            QVERIFY(w->grab(strip).save(QStringLiteral("%1/onair-%2-%3x%4.png")
                                            .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(QTest::currentDataTag()))
                                            .arg(area.width())
                                            .arg(area.height())));
            if (layout == QLatin1String("block") && theme == QLatin1String("dark") && w->output()->isVisible()) {
                QScreen* out = w->output()->screen();
                const QRect g = out->geometry();
                QVERIFY(out->grabWindow(0, 0, 0, g.width(), g.height())
                            .save(QStringLiteral("%1/output-%2x%3.png").arg(QString::fromLocal8Bit(dir)).arg(g.width()).arg(g.height())));
            }
        }
    }

    // The service plan in use: an item on screen, the next one marked, a
    // passage, and a line the plan could not read. With SHOT_DIR set, saved
    // as plan-<layout>-<size>.png.
    void plan_in_use_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("block") << "block";
        QTest::newRow("columns") << "columns";
    }
    void plan_in_use()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs on a real X server (with_xvfb.sh)");
        QFETCH(QString, layout);
        ControlFixture fx;
        QVERIFY(fx.open());
        const QRect area = QGuiApplication::screens().first()->availableGeometry();
        fx.set("ui/geometry", QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
        fx.set("ui/maximised", false);
        fx.set("ui/layout", layout);
        fx.set("lang/ui", "ro");
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());
        w->plan().plan().add_text(QStringLiteral("gen 1 1-3\nps 23\nIoan 3:16-18\npredica: Ioan 3\nrev 22 21\nIuda 1:24-25"));
        QVERIFY(w->plan().project(1));
        QVERIFY(w->plan().make_ready(2));
        QTest::qWait(300);
        fits_and_nothing_cut(w, area);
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
