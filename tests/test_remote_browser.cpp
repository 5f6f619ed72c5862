// The remote's pages in a real browser: headless Chromium loads /stage and /
// from the server, a projection is made through the API, and the stage page
// shows the live verse (read from its DOM). With SHOT_DIR set, screenshots of
// both pages at phone and 1920x1080 sizes are saved there.

#include "cdp_client.h"
#include "remote_server.h"
#include "remote_fake_control.h"

#include <QtTest>

using namespace versalume;
using namespace versalume::remote_test;

class TestRemoteBrowser : public QObject {
    Q_OBJECT

private slots:
    void stage_shows_the_live_verse()
    {
        Chromium browser;
        const QString failure = browser.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        FakeControl control;
        RemoteServer server(control);
        server.set_pin(QString::fromLatin1(PIN));
        QVERIFY(server.start(0, QHostAddress::LocalHost));
        const quint16 port = server.port();
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QNetworkAccessManager net;
        const QByteArray shots = qgetenv("SHOT_DIR");

        QVERIFY(browser.open(base + "/stage", 1920, 1080, false));
        QVERIFY(browser.wait_until("document.getElementById('live-text').textContent !== ''"));
        QVERIFY(http(net, "POST", port, "/api/project", R"({"ref": "ioan 3 16"})", PIN).status == 200);
        QVERIFY(browser.wait_until("document.getElementById('live-text').textContent === 'text ioan 3 16'"));
        QCOMPARE(browser.eval("document.getElementById('live-label').textContent").toString(), QString("ioan 3 16"));
        // What comes next, smaller.
        QVERIFY(browser.eval("document.getElementById('coming').hidden").toBool() == !control.current.next);
        if (!shots.isEmpty()) {
            QVERIFY(browser.screenshot(QString::fromLocal8Bit(shots) + "/remote-stage-1920x1080.png"));
            QVERIFY(browser.open(base + "/stage", 412, 915, true));
            QVERIFY(browser.wait_until("document.getElementById('live-text').textContent === 'text ioan 3 16'"));
            QVERIFY(browser.screenshot(QString::fromLocal8Bit(shots) + "/remote-stage-phone.png"));
        }

        // The remote page shows the live and ready references, and its
        // buttons drive the projection once the PIN is given.
        QVERIFY(browser.open(base + "/", 412, 915, true));
        QVERIFY(browser.wait_until("document.getElementById('live-label').textContent === 'ioan 3 16'"));
        QVERIFY(browser.eval("document.getElementById('project').textContent").toString() == "PROIECTEAZĂ");
        browser.eval("document.getElementById('next').click()");
        QVERIFY(browser.wait_until("document.getElementById('pin-dialog').open"));
        browser.eval(QString("document.getElementById('pin').value = '%1'; "
                             "document.getElementById('pin-ok').click()").arg(QString(PIN)));
        QVERIFY(wait_for([&] { return control.calls.contains("step 1"); }));
        QVERIFY(browser.wait_until("!document.getElementById('pin-dialog').open"));
        if (!shots.isEmpty()) {
            QVERIFY(browser.screenshot(QString::fromLocal8Bit(shots) + "/remote-phone.png"));
            QVERIFY(browser.open(base + "/", 1920, 1080, false));
            QVERIFY(browser.wait_until("document.getElementById('live-label').textContent !== ''"));
            QVERIFY(browser.screenshot(QString::fromLocal8Bit(shots) + "/remote-1920x1080.png"));
        }
    }
};

QTEST_GUILESS_MAIN(TestRemoteBrowser)
#include "test_remote_browser.moc"
