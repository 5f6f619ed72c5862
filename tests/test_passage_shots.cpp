// A passage on the output and the control window's two previews, on a real
// X server with two monitors: the output shows the passage with its raised
// verse numbers, and the previews show the output's frame and the ready
// slide. With SHOT_DIR set, the pictures are saved there (docs/ keeps them).

#include "frame_preview.h"
#include "passage_fixture.h"
#include "test_control_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace versalume;
using namespace versalume::testing;

class PassageShots : public QObject {
    Q_OBJECT

    static void save(const QImage& image, const QString& name)
    {
        const QString dir = qEnvironmentVariable("SHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(image.save(QDir(dir).filePath(name)));
    }

private slots:
    void passage_and_previews()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs on a real X server (with_xvfb.sh)");
        ControlFixture fx;
        QVERIFY(fixture::write_passage_fixture_db(fx.db_path()));
        QVERIFY(fx.open());
        const QRect area = QGuiApplication::screens().first()->availableGeometry();
        fx.set("ui/geometry", QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));
        fx.set("ui/maximised", false);
        fx.set("primary/bg_color", "#1b2c45");
        ControlWindow* w = fx.build();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(!ui::status(w)->text().isEmpty());

        type(w, QStringLiteral("1 cor 13 4-7"));
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        QVERIFY(QTest::qWaitForWindowExposed(out));
        QTRY_VERIFY(!ui::live_preview(w)->is_empty());
        // The output is on the second monitor, at its full size.
        QCOMPARE(out->geometry(), QGuiApplication::screens().at(1)->geometry());
        save(out->shown_frame(), QStringLiteral("passage-output-1920x1080.png"));

        type(w, QStringLiteral("ps 119 1-40"));
        QTRY_VERIFY(ui::ready_preview(w)->frame().cacheKey() != 0);
        QTest::qWait(400);   // the ready preview waits for the window to be idle
        QVERIFY(!ui::ready_preview(w)->is_empty());
        QTest::qWait(300);   // the reader re-centres after layout
        const QImage window = w->grab().toImage();
        QVERIFY(!window.isNull());
        save(window, QStringLiteral("control-previews-%1x%2.png").arg(area.width()).arg(area.height()));

        key(w, Qt::Key_Return);
        key(w, Qt::Key_Down);
        QTRY_VERIFY(ui::live_label(w)->text().contains(QStringLiteral("pagina 2/")));
        save(out->shown_frame(), QStringLiteral("passage-page-2-1920x1080.png"));
    }
};

QTEST_MAIN(PassageShots)
#include "test_passage_shots.moc"
