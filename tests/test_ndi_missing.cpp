// Without an NDI runtime the sender says so and the program goes on.

#include "ndi_out.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

class TestNdiMissing : public QObject {
    Q_OBJECT

private slots:
    void no_runtime_status()
    {
        // The expectations only hold when no runtime is found, so a system with one skips.
        if (NdiSender::available())
            QSKIP("an NDI runtime is installed on this system");
        QTemporaryDir dir;
        Settings settings(dir.filePath("halvern.ini"));
        settings.set("ndi/enabled", true);
        NdiSender ndi(settings);
        QCOMPARE(NdiSender::interface_name(), QString());
        const QString status = ndi.restart();
        QVERIFY(status.startsWith("no NDI binding installed — "));
        QVERIFY(status.contains("NDI 6 Runtime"));
        QCOMPARE(ndi.status(), status);
        QVERIFY(!ndi.running());
        QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        // A frame handed over and a forced tick while not running must return without a runtime.
        ndi.set_frame(picture);
        ndi._tick();
        // After stop() the status reads disabled whatever restart() reported before.
        ndi.stop();
        QCOMPARE(ndi.status(), QString("disabled"));
        // With the setting off, restart() gives disabled instead of the missing-runtime message.
        settings.set("ndi/enabled", false);
        QCOMPARE(ndi.restart(), QString("disabled"));
    }
};

QTEST_MAIN(TestNdiMissing)
#include "test_ndi_missing.moc"
